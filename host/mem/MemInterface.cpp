// The in-memory host interface and the global functions of the host API.
#include "mem/MemInterface.h"

#include <algorithm>
#include <cwctype>
#include <unordered_set>

#include "maxsdk/Object.h"
#include "mem/ClassDirectory.h"

// The flag is true only for the scene root, which the constructor and ResetScene create;
// CreateNode passes false for every other node.
INode* NewMemNode(MemInterface& host, bool root); // Node.cpp
void SetNodeTarget(INode* node, INode* target);

namespace {

// Visits top and then its whole subtree in pre-order, calling f on each node; a null top visits
// nothing, and the explicit stack keeps deep hierarchies from overflowing the call stack.
template <class F>
void ForEachNode(INode* top, F&& f) {
    // Pre-order from an explicit stack: hierarchies of any depth.
    std::vector<INode*> stack;
    if (top) stack.push_back(top);
    while (!stack.empty()) {
        INode* node = stack.back();
        stack.pop_back();
        f(node);
        // Children are pushed last-to-first so child 0 is popped first: with children A and B, B
        // is pushed and then A, so A and all of A's subtree are visited before B.
        for (int i = node->NumberOfChildren() - 1; i >= 0; --i) stack.push_back(node->GetChildNode(i));
    }
}

} // namespace

// One object serves as both the view and its graphics window, so getGW returns this. Text drawn
// through it is appended to the host's viewportTexts_ with the colour and transform current at
// that moment, and the window size is fixed at 1280 by 720.
class MemInterface::Viewport : public ViewExp, public GraphicsWindow {
public:
    explicit Viewport(MemInterface& host) : host_(host) {}
    GraphicsWindow* getGW() override { return this; }
    void setTransform(const Matrix3& m) override { tm_ = m; }
    void setColor(ColorType t, float r, float g, float b) override {
        // Only text and line colours are kept; every other colour type is ignored, so it cannot
        // change the colour stored with later text.
        if (t == TEXT_COLOR || t == LINE_COLOR) color_ = Point3(r, g, b);
    }
    void hText(IPoint3* xyz, const MCHAR* s) override {
        // A null position becomes a default IPoint3 and a null string becomes empty text, so every
        // call records one entry.
        host_.viewportTexts_.push_back(ViewportText{xyz ? *xyz : IPoint3(), s ? s : _M(""), color_, tm_});
    }
    int getWinSizeX() override { return 1280; }
    int getWinSizeY() override { return 720; }

private:
    MemInterface& host_;
    Matrix3 tm_;
    Point3 color_{1, 1, 1};
};

// The scene material library holds a reference to each of its materials.
class MemInterface::SceneMtls : public MtlBaseLib, public ReferenceMaker {
public:
    ~SceneMtls() override { DeleteAllRefsFromMe(); }
    int Count() override { return int(mtls_.size()); }
    MtlBase* operator[](int i) override {
        return i >= 0 && i < Count() ? static_cast<MtlBase*>(mtls_[std::size_t(i)]) : nullptr;
    }
    // A material already in the library keeps its slot and index. Otherwise an empty slot is
    // appended first so that Count()-1 is in range for SetReference: with two materials the vector
    // grows to three and ReplaceReference(2, m) fills the new slot.
    int Add(MtlBase* m) override {
        if (!m) return -1;
        int found = FindMtl(m);
        if (found >= 0) return found;
        mtls_.push_back(nullptr);
        ReplaceReference(Count() - 1, m);
        return Count() - 1;
    }
    void Remove(MtlBase* m) override {
        int i = FindMtl(m);
        if (i < 0) return;
        // The reference is dropped while index i is still valid. Only then is the slot erased,
        // which shifts later materials down one index, and their reference indices move with them
        // because NumRefs and GetReference read the vector.
        DeleteReference(i);
        mtls_.erase(mtls_.begin() + i);
    }
    int FindMtl(MtlBase* m) override {
        auto it = std::find(mtls_.begin(), mtls_.end(), static_cast<RefTargetHandle>(m));
        return it == mtls_.end() ? -1 : int(it - mtls_.begin());
    }
    void Clear() {
        DeleteAllRefsFromMe();
        mtls_.clear();
    }
    int NumRefs() override { return Count(); }
    RefTargetHandle GetReference(int i) override { return (*this)[i]; }
    // A material deleted elsewhere leaves the library.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) override {
        // Every slot holding the dying target is removed, so the library shrinks and later indices
        // shift down.
        if (message == REFMSG_TARGET_DELETED) std::erase(mtls_, hTarget);
        return REF_SUCCEED;
    }

protected:
    void SetReference(int i, RefTargetHandle rtarg) override {
        if (i >= 0 && i < Count()) mtls_[std::size_t(i)] = rtarg;
    }

private:
    std::vector<RefTargetHandle> mtls_; // targets: a dying material is no longer a MtlBase
};

// Routes material-editor rollups to the recorded UI's material-editor panel and reads time from
// the host. The editor window handle is a fixed non-null value that differs from the one
// GetMAXHWnd returns.
class MemInterface::MtlParams : public IMtlParams {
public:
    explicit MtlParams(MemInterface& host) : host_(host) {}
    HWND AddRollupPage(HINSTANCE, const DialogTemplate& tmpl, DialogHandler& handler, const MSTR& title,
                       LPARAM param, DWORD flags, int category) override {
        return host_.ui_.AddRollupPage(RollupPanel::MaterialEditor, tmpl, title, handler, param, flags, category);
    }
    void DeleteRollupPage(HWND page) override { host_.ui_.DeleteRollupPage(page); }
    TimeValue GetTime() override { return host_.GetTime(); }
    void MtlChanged() override {}
    HWND GetMtlEditorHWnd() override { return reinterpret_cast<HWND>(UINT_PTR(2)); }

private:
    MemInterface& host_;
};

MemInterface::MemInterface()
    : viewport_(std::make_unique<Viewport>(*this)), sceneMtls_(std::make_unique<SceneMtls>()),
      mtlParams_(std::make_unique<MtlParams>(*this)), classes_(std::make_unique<MemClassDirectory>()) {
    root_ = NewMemNode(*this, true);
    root_->SetName(_M("Scene Root"));
    // The candidate list is rebuilt each time the picker asks, so it reflects the scene at that
    // moment. Library entries come first, then each non-root node in pre-order with its object
    // (sub 2), transform controller (sub 1) and material tree (sub 3).
    ui_.SetPickCandidates([this] {
        std::vector<TrackViewPick> out;
        // A recursive generic lambda passes itself as self. Each sub-material is listed with its
        // parent material as client and its sub-material index as sub.
        auto addMtl = [&out](auto&& self, Mtl* m, ReferenceTarget* client, int sub) -> void {
            if (!m) return;
            out.push_back(TrackViewPick{m, client, sub});
            for (int i = 0; i < m->NumSubMtls(); ++i) self(self, m->GetSubMtl(i), m, i);
        };
        for (int i = 0; i < sceneMtls_->Count(); ++i) {
            MtlBase* m = (*sceneMtls_)[i];
            // Only MATERIAL_CLASS_ID entries have sub-materials walked; any other library entry is
            // listed alone under its library index.
            if (m && m->SuperClassID() == MATERIAL_CLASS_ID) addMtl(addMtl, static_cast<Mtl*>(m), nullptr, i);
            else if (m) out.push_back(TrackViewPick{m, nullptr, i});
        }
        ForEachNode(root_, [&](INode* n) {
            if (n == root_) return;
            out.push_back(TrackViewPick{n, nullptr, 0});
            if (n->GetObjectRef()) out.push_back(TrackViewPick{n->GetObjectRef(), n, 2});
            if (n->GetTMController()) out.push_back(TrackViewPick{n->GetTMController(), n, 1});
            addMtl(addMtl, n->GetMtl(), n, 3);
        });
        // A material shared by several owners is offered once.
        std::vector<TrackViewPick> unique;
        // The first occurrence wins, so a material that is in both the library and on a node is
        // offered with a null client and its library index. The check compares each pick against
        // every kept one.
        for (const TrackViewPick& p : out)
            if (std::none_of(unique.begin(), unique.end(), [&](const TrackViewPick& u) { return u.anim == p.anim; }))
                unique.push_back(p);
        return unique;
    });
}

// The library releases its references before the root and its subtree are deleted.
MemInterface::~MemInterface() {
    sceneMtls_->Clear();
    root_->DeleteMe();
    root_ = nullptr;
}

// Returns the first match in pre-order. The root is skipped, so its own name never matches.
// Comparison is exact, and a null name returns null.
INode* MemInterface::GetINodeByName(const MCHAR* name) {
    if (!name) return nullptr;
    INode* found = nullptr;
    ForEachNode(root_, [&](INode* n) {
        if (!found && n != root_ && MSTR(n->GetName()) == name) found = n;
    });
    return found;
}

void MemInterface::SetTime(TimeValue t, BOOL redraw) {
    time_ = t;
    if (redraw) RedrawViews(t);
}

// An unset key returns a static empty string that stays valid for the program's life. A set key's
// pointer is valid only until SetDir replaces that entry.
const MCHAR* MemInterface::GetDir(int which) {
    static const MSTR empty;
    auto it = dirs_.find(which);
    return it == dirs_.end() ? empty.c_str() : it->second.c_str();
}

void MemInterface::SetDir(int which, const MSTR& dir) { dirs_[which] = dir; }

// The file name is base plus extension: a path ending in "scenes/box.max" gives "box.max".
void MemInterface::SetCurFilePath(const MSTR& path) {
    filePath_ = path;
    MSTR file, ext;
    SplitFilename(path, nullptr, &file, &ext);
    fileName_ = file + ext;
}

// Clears the cancel flag and records the title. When fn is given it runs once before this returns,
// and the result is always TRUE. Titles accumulate across runs until ResetScene.
BOOL MemInterface::ProgressStart(const MCHAR* title, BOOL, ProgressFn fn, void* arg) {
    progressActive_ = true;
    cancel_ = false;
    progressTitles_.push_back(title ? title : _M(""));
    if (fn) fn(arg);
    return TRUE;
}

// The hook runs after the percent is recorded, so a hook that calls SetCancel is seen by the next
// GetCancel. Percents are stored as given, with no range check.
void MemInterface::ProgressUpdate(int pct, BOOL, const MCHAR* title) {
    progressPercents_.push_back(pct);
    if (title) progressTitles_.push_back(title);
    if (progressHook_) progressHook_(pct);
}

// Titles and percents are kept after the end so tests can inspect the whole run.
void MemInterface::ProgressEnd() { progressActive_ = false; }

INode* MemInterface::GetSelNode(int i) {
    return i >= 0 && i < GetSelNodeCount() ? selection_[std::size_t(i)] : nullptr;
}

// The selection-changed notification is sent even when nothing changes. A null node with clearSel
// nonzero simply clears the selection, and a node already selected is not added twice.
void MemInterface::SelectNode(INode* node, int clearSel) {
    if (clearSel) selection_.clear();
    if (node && !IsSelected(node)) selection_.push_back(node);
    BroadcastNotification(NOTIFY_SELECTIONSET_CHANGED);
}

void MemInterface::DeSelectNode(INode* node) {
    std::erase(selection_, node);
    BroadcastNotification(NOTIFY_SELECTIONSET_CHANGED);
}

void MemInterface::ClearNodeSelection(BOOL redraw) {
    selection_.clear();
    BroadcastNotification(NOTIFY_SELECTIONSET_CHANGED);
    if (redraw) RedrawViews(time_);
}

bool MemInterface::IsSelected(INode* node) const {
    return std::find(selection_.begin(), selection_.end(), node) != selection_.end();
}

// Deleted nodes leave the selection silently, with no selection-changed broadcast. The set makes
// each lookup constant-time when a large subtree goes.
void MemInterface::NodesGone(const std::vector<INode*>& nodes) {
    if (selection_.empty()) return;
    const std::unordered_set<INode*> gone(nodes.begin(), nodes.end());
    std::erase_if(selection_, [&](INode* n) { return gone.count(n) != 0; });
}

MtlBaseLib& MemInterface::GetSceneMtls() { return *sceneMtls_; }

// Null and already registered callbacks are ignored, so each callback runs at most once per
// redraw.
void MemInterface::RegisterRedrawViewsCallback(RedrawViewsCallback* cb) {
    if (cb && std::find(redrawCallbacks_.begin(), redrawCallbacks_.end(), cb) == redrawCallbacks_.end())
        redrawCallbacks_.push_back(cb);
}

void MemInterface::UnRegisterRedrawViewsCallback(RedrawViewsCallback* cb) { std::erase(redrawCallbacks_, cb); }

// The time argument is ignored. Texts from the previous pass are cleared so ViewportTexts holds
// only this pass. Callbacks are copied first so one may unregister itself or others without
// breaking the loop.
void MemInterface::RedrawViews(TimeValue) {
    ++redraws_;
    viewportTexts_.clear();
    std::vector<RedrawViewsCallback*> callbacks = redrawCallbacks_;
    for (RedrawViewsCallback* cb : callbacks) cb->proc(this);
}

ViewExp& MemInterface::GetActiveViewExp() { return *viewport_; }

HWND MemInterface::AddRollupPage(HINSTANCE, const DialogTemplate& tmpl, DialogHandler& handler, const MSTR& title,
                                 LPARAM param, DWORD flags, int category) {
    return ui_.AddRollupPage(RollupPanel::CommandPanel, tmpl, title, handler, param, flags, category);
}

void MemInterface::DeleteRollupPage(HWND page) { ui_.DeleteRollupPage(page); }

BOOL MemInterface::TrackViewPickMultiDlg(HWND parent, std::vector<TrackViewPick>* picks, TrackViewFilter* filter) {
    return ui_.TrackViewPickMultiDlg(parent, picks, filter);
}

IMtlParams& MemInterface::GetMtlParams() { return *mtlParams_; }

ClassDirectory& MemInterface::GetClassDirectory() { return *classes_; }

void* MemInterface::CreateInstance(SClass_ID superID, Class_ID classID) {
    ClassDesc* cd = classes_->FindClass(superID, classID);
    return cd ? cd->Create(FALSE) : nullptr;
}

INode* MemInterface::CreateNode(const MSTR& name, Object* obj, INode* parent) {
    INode* node = NewMemNode(*this, false);
    node->SetName(name.c_str());
    if (obj) node->SetObjectRef(obj);
    (parent ? parent : root_)->AttachChild(node, 0);
    return node;
}

// Null and the root are ignored, so the scene always keeps its root.
void MemInterface::DeleteNode(INode* node) {
    if (node && node != root_) node->DeleteMe();
}

void MemInterface::SetNodeTarget(INode* node, INode* target) {
    if (node) ::SetNodeTarget(node, target);
}

// The pre-reset notification goes out while the old scene still exists. The selection is emptied
// before the root is deleted, so NodesGone returns at once. Animation range, ticks per frame,
// directories, notifications, redraw callbacks, kept global utility plug-ins and the redraw count
// survive the reset.
void MemInterface::ResetScene() {
    BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
    selection_.clear();
    sceneMtls_->Clear();
    root_->DeleteMe();
    root_ = NewMemNode(*this, true);
    root_->SetName(_M("Scene Root"));
    ui_.Reset();
    time_ = 0;
    animating_ = false;
    cancel_ = false;
    progressActive_ = false;
    progressTitles_.clear();
    progressPercents_.clear();
    progressHook_ = nullptr;
    viewportTexts_.clear();
    filePath_.clear();
    fileName_.clear();
    BroadcastNotification(NOTIFY_SYSTEM_POST_RESET);
}

// Each exporter class is created, asked for its extensions and deleted whether or not it matches;
// the first match in directory order exports. For "out/Scene.OBJ" the extension ".OBJ" loses its
// dot and lowercases to "obj", matching an exporter that lists "OBJ". Null extension entries never
// match.
int MemInterface::ExportFile(const MSTR& path, BOOL suppressPrompts) {
    MSTR ext;
    SplitFilename(path, nullptr, nullptr, &ext);
    if (!ext.empty()) ext.erase(0, 1);
    auto lower = [](MSTR s) {
        for (wchar_t& c : s) c = wchar_t(std::towlower(wint_t(c)));
        return s;
    };
    for (int i = 0; i < classes_->Count(); ++i) {
        ClassDesc* cd = classes_->Get(i);
        if (cd->SuperClassID() != SCENE_EXPORT_CLASS_ID) continue;
        auto* exporter = static_cast<SceneExport*>(cd->Create(FALSE));
        if (!exporter) continue;
        bool handles = false;
        for (int e = 0; e < exporter->ExtCount() && !handles; ++e)
            handles = exporter->Ext(e) && lower(exporter->Ext(e)) == lower(ext);
        int result = -1;
        if (handles) {
            ExpInterface ei;
            result = exporter->DoExport(path.c_str(), &ei, this, suppressPrompts, 0);
        }
        exporter->DeleteThis();
        if (handles) return result;
    }
    return -1;
}

// Each global utility class is instantiated and started. Those answering GUPRESULT_KEEP stay in
// gups_ and the rest are deleted. If Create hands back an instance already kept, it is neither
// started again nor deleted, and frames are laid out once all have started.
void MemInterface::StartGlobalUtilityPlugins() {
    for (int i = 0; i < classes_->Count(); ++i) {
        ClassDesc* cd = classes_->Get(i);
        if (cd->SuperClassID() != GUP_CLASS_ID) continue;
        auto* gup = static_cast<GUP*>(cd->Create(FALSE));
        if (!gup || std::find(gups_.begin(), gups_.end(), gup) != gups_.end()) continue;
        if (gup->Start() == GUPRESULT_KEEP) gups_.push_back(gup);
        else gup->DeleteThis();
    }
    ui_.LayoutFrames();
}

// The list is swapped out first, so gups_ is already empty while plug-ins stop. They are stopped
// and deleted in start order.
void MemInterface::StopGlobalUtilityPlugins() {
    std::vector<GUP*> gups;
    gups.swap(gups_);
    for (GUP* g : gups) {
        g->Stop();
        g->DeleteThis();
    }
}

// ---- global functions of the host API ----

Interface* GUP::Max() { return GetCOREInterface(); }


// Created on first use and never destroyed: at process exit the plug-in code that
// scene objects and dialogs run may already be gone.
MemInterface& TheMemInterface() {
    static MemInterface* host = new MemInterface();
    return *host;
}

Interface* GetCOREInterface() { return &TheMemInterface(); }

BOOL Animating() { return TheMemInterface().GetAnimateButtonState(); }

int GetTicksPerFrame() { return TheMemInterface().ticksPerFrame_; }

void SetTicksPerFrame(int ticks) {
    // Zero or negative values are ignored and the current value, 160 by default, stays.
    if (ticks > 0) TheMemInterface().ticksPerFrame_ = ticks;
}

void* CreateInstance(SClass_ID superID, Class_ID classID) { return TheMemInterface().CreateInstance(superID, classID); }

// A null proc is rejected. Duplicates are allowed: the same proc, param and code registered twice
// is called twice and needs two unregistrations, since UnRegisterNotification removes only the
// first match.
int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
    if (!proc) return FALSE;
    TheMemInterface().notifications_.push_back(MemInterface::Registration{proc, param, code});
    return TRUE;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
    auto& list = TheMemInterface().notifications_;
    auto it = std::find_if(list.begin(), list.end(), [&](const MemInterface::Registration& r) {
        return r.proc == proc && r.param == param && r.code == code;
    });
    if (it == list.end()) return FALSE;
    list.erase(it);
    return TRUE;
}

// Iterates over a copy, so callbacks may register or unregister during a broadcast. Registrations
// added meanwhile are not called this time, and only entries whose code equals code run.
void BroadcastNotification(int code, void* callParam) {
    std::vector<MemInterface::Registration> list = TheMemInterface().notifications_;
    NotifyInfo info{code, callParam};
    for (const MemInterface::Registration& r : list)
        if (r.code == code) r.proc(r.param, &info);
}

// For "C:\dir\name.tar.gz" this gives path "C:\dir\" with its trailing separator, file "name.tar"
// and ext ".gz". A dot only in the directory part, as in "a.b/c", is ignored, giving an empty ext.
// ".hidden" gives an empty file and ext ".hidden".
void SplitFilename(const MSTR& name, MSTR* path, MSTR* file, MSTR* ext) {
    std::size_t slash = name.find_last_of(_M("\\/"));
    std::size_t baseStart = slash == MSTR::npos ? 0 : slash + 1;
    std::size_t dot = name.find_last_of(L'.');
    if (dot == MSTR::npos || dot < baseStart) dot = name.size();
    if (path) *path = name.substr(0, baseStart);
    if (file) *file = name.substr(baseStart, dot - baseStart);
    if (ext) *ext = name.substr(dot);
}

// A null name is treated as empty and null output buffers are skipped. Each buffer must hold
// MAX_PATH characters: longer parts are cut to MAX_PATH-1 characters plus a terminator.
void BMMSplitFilename(const MCHAR* name, MCHAR* path, MCHAR* file, MCHAR* ext) {
    MSTR p, f, e;
    SplitFilename(name ? name : _M(""), &p, &f, &e);
    auto copy = [](const MSTR& s, MCHAR* out) {
        if (!out) return;
        std::size_t n = std::min<std::size_t>(s.size(), MAX_PATH - 1);
        s.copy(out, n);
        out[n] = 0;
    };
    copy(p, path);
    copy(f, file);
    copy(e, ext);
}
