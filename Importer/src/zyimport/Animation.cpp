// Animation clips as argument animation: clip i drives argument i (or the
// argument --args names for it) through argument-keyed position, rotation and
// scale controllers, one track per clip, named after the clip. A clip's whole
// length maps to argument values 0 ... 1 (key times 0 ... 4800 ticks). The static
// controllers keep the node's rest transform and each track holds the clip's
// change from it, so that one clip played alone gives back the clip.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "scene/SceneBuilder.h"
#include "shared/IArgLinkCtrl.h"
#include "zy/ExtException.h"
#include "zyimport/Axes.h"
#include "zyimport/BuildContext.h"

namespace zyimport {

namespace {

struct Clip {
    const aiAnimation* animation;
    std::string name;
    int argument;
};

// The argument of every clip: those --args names, then the lowest free ones in file order.
std::vector<Clip> AssignArguments(BuildContext& ctx) {
    std::vector<Clip> clips;
    for (unsigned i = 0; i < ctx.scene.mNumAnimations; ++i) {
        const aiAnimation* a = ctx.scene.mAnimations[i];
        const std::string name = a->mName.length ? Str(a->mName) : "Clip " + std::to_string(i);
        clips.push_back({a, name, -1});
    }
    std::set<int> taken;
    for (const auto& [name, argument] : ctx.options.argumentNames) {
        auto it = std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.name == name; });
        if (it == clips.end()) ZY_THROWF("%s: --args %s=%d: the asset has no clip \"%s\"", ctx.file.c_str(), name.c_str(), argument, name.c_str());
        if (!taken.insert(argument).second)
            ZY_THROWF("%s: --args %s=%d: argument %d is given to two clips", ctx.file.c_str(), name.c_str(), argument, argument);
        it->argument = argument;
    }
    int next = 0;
    for (Clip& c : clips) {
        if (c.argument >= 0) continue;
        while (taken.count(next)) ++next;
        c.argument = next;
        taken.insert(next);
    }
    return clips;
}

// A key's place on the argument axis: the clip's length is 0 ... 1, in ticks.
TimeValue KeyTime(double time, double duration) {
    if (!(duration > 0) || !std::isfinite(time)) return 0;
    return TimeValue(std::lround(std::clamp(time / duration, 0.0, 1.0) * TIME_TICKSPERSEC));
}

// Keys by tick time; a later key at the same tick replaces an earlier one.
template <class V>
std::vector<zyscene::Key<V>> Keys(const std::map<TimeValue, V>& byTime) {
    std::vector<zyscene::Key<V>> keys;
    for (const auto& [t, v] : byTime) keys.push_back({t, v});
    return keys;
}

struct Rest {
    Point3 position;
    Quat rotation;
    ScaleValue scale;
};

// Tolerance below which a key changes nothing (the exporter's for float values).
constexpr float kStill = 1e-5f;

// Each track builder answers null when every key leaves the node at rest: formats
// give every animated node all three kinds of keys, most of them constant.
Control* PositionTrack(const aiNodeAnim& ch, double duration, const Rest& rest) {
    std::map<TimeValue, Point3> keys;
    bool still = true;
    for (unsigned k = 0; k < ch.mNumPositionKeys; ++k) {
        const aiVector3D& v = ch.mPositionKeys[k].mValue;
        const Point3 offset = HostPoint(aiVector3D(Finite(v.x), Finite(v.y), Finite(v.z))) - rest.position;
        still = still && offset.Equals(Point3(0, 0, 0), kStill);
        keys[KeyTime(ch.mPositionKeys[k].mTime, duration)] = offset;
    }
    return still ? nullptr : zyscene::PositionKeys(Keys(keys));
}

Control* RotationTrack(const aiNodeAnim& ch, double duration, const Rest& rest) {
    std::map<TimeValue, Quat> keys;
    for (unsigned k = 0; k < ch.mNumRotationKeys; ++k) {
        const aiQuaternion& q = ch.mRotationKeys[k].mValue;
        const bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
                            q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f;
        // The track acts first, the rest rotation after it: clip = track * rest.
        keys[KeyTime(ch.mRotationKeys[k].mTime, duration)] =
            (finite ? HostRotation(q) : rest.rotation) * Inverse(rest.rotation);
    }
    std::vector<zyscene::Key<Quat>> list = Keys(keys);
    bool still = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) list[i].v.MakeClosest(list[i - 1].v);
        still = still && std::fabs(std::fabs(list[i].v.w) - 1.f) <= kStill;
    }
    return still ? nullptr : zyscene::RotationKeys(list);
}

Control* ScaleTrack(const aiNodeAnim& ch, double duration, const Rest& rest) {
    const Point3& r = rest.scale.s;
    auto ratio = [](float s, float base) { return base != 0 ? Finite(s, base) / base : 1.f; };
    std::map<TimeValue, ScaleValue> keys;
    bool still = true;
    for (unsigned k = 0; k < ch.mNumScalingKeys; ++k) {
        const Point3 s = HostScale(ch.mScalingKeys[k].mValue);
        const Point3 factor(ratio(s.x, r.x), ratio(s.y, r.y), ratio(s.z, r.z));
        still = still && factor.Equals(Point3(1, 1, 1), kStill);
        keys[KeyTime(ch.mScalingKeys[k].mTime, duration)] = ScaleValue(factor);
    }
    return still ? nullptr : zyscene::ScaleKeys(Keys(keys));
}

class NodeAnimation {
public:
    NodeAnimation(BuildContext& ctx, INode* node) : ctx_(ctx), node_(node), tm_(node->GetTMController()) {
        Interval valid = FOREVER;
        tm_->GetPositionController()->GetValue(0, &rest_.position, valid, CTRL_ABSOLUTE);
        tm_->GetRotationController()->GetValue(0, &rest_.rotation, valid, CTRL_ABSOLUTE);
        tm_->GetScaleController()->GetValue(0, &rest_.scale, valid, CTRL_ABSOLUTE);
    }

    // Adds the clip's channel as one track per kind of key it has.
    void Add(const Clip& clip, const aiNodeAnim& ch) {
        const double duration = clip.animation->mDuration;
        Track(position_, CTRL_POSITION_CLASS_ID, ARGLINK_POSITION_CLASS_ID, clip, PositionTrack(ch, duration, rest_));
        Track(rotation_, CTRL_ROTATION_CLASS_ID, ARGLINK_ROTATION_CLASS_ID, clip, RotationTrack(ch, duration, rest_));
        Control* scale = ScaleTrack(ch, duration, rest_);
        if (scale && !rest_.scale.q.IsIdentity() && !scaleAxisReported_) {
            scaleAxisReported_ = true;
            ctx_.Warn(ToUTF8(node_->GetName()), "its rest scale has a turned stretch axis; scale keys are taken "
                                                "along the node's axes");
        }
        Track(scale_, CTRL_SCALE_CLASS_ID, ARGLINK_SCALE_CLASS_ID, clip, scale);
    }

    // Puts the argument-keyed controllers that got tracks in place.
    void Finish() {
        if (position_) tm_->SetPositionController(position_);
        if (rotation_) tm_->SetRotationController(rotation_);
        if (scale_) tm_->SetScaleController(scale_);
        for (IArgLinkCtrl* c : {position_, rotation_, scale_})
            if (c) c->SetActiveTrack(-1);
    }

private:
    void Track(IArgLinkCtrl*& ctrl, SClass_ID super, Class_ID id, const Clip& clip, Control* track) {
        if (!track) return;
        if (!ctrl) {
            Control* plain = super == CTRL_POSITION_CLASS_ID   ? tm_->GetPositionController()
                             : super == CTRL_ROTATION_CLASS_ID ? tm_->GetRotationController()
                                                               : tm_->GetScaleController();
            ctrl = GetArgLinkCtrl(static_cast<Control*>(ctx_.host.CreateInstance(super, id)));
            if (!ctrl) ZY_THROWF("%s: the argument-keyed controllers could not be made", ctx_.file.c_str());
            // The static value: the node's rest transform, taken over as a host
            // controller takes over the one it replaces.
            ctrl->Copy(plain);
        }
        const int i = ctrl->AppendTrack(track);
        ctrl->SetTrackArgument(i, clip.argument);
        ctrl->SetTrackName(i, FromUTF8(clip.name));
    }

    BuildContext& ctx_;
    INode* node_;
    Control* tm_;
    Rest rest_;
    IArgLinkCtrl* position_ = nullptr;
    IArgLinkCtrl* rotation_ = nullptr;
    IArgLinkCtrl* scale_ = nullptr;
    bool scaleAxisReported_ = false;
};

} // namespace

void BuildAnimation(BuildContext& ctx) {
    if (ctx.scene.mNumAnimations == 0) return;
    if (!ctx.host.GetClassDirectory().FindClass(CTRL_POSITION_CLASS_ID, ARGLINK_POSITION_CLASS_ID)) {
        ctx.Warn(ctx.file, "the argument-keyed controllers are not loaded, so its " +
                               std::to_string(ctx.scene.mNumAnimations) + " animation clip(s) are not imported");
        return;
    }
    const std::vector<Clip> clips = AssignArguments(ctx);
    // Per node, in the order nodes were made; each clip in file order.
    std::map<INode*, std::vector<std::pair<const Clip*, const aiNodeAnim*>>> channels;
    for (const Clip& clip : clips) {
        const aiAnimation& a = *clip.animation;
        std::ostringstream seconds;
        seconds << (a.mTicksPerSecond > 0 ? a.mDuration / a.mTicksPerSecond : a.mDuration);
        ctx.Note("clip \"" + clip.name + "\" (" + seconds.str() + " s) drives argument " + std::to_string(clip.argument));
        if (a.mNumMeshChannels > 0 || a.mNumMorphMeshChannels > 0)
            ctx.Warn(clip.name, "its mesh and morph animation is not imported");
        for (unsigned c = 0; c < a.mNumChannels; ++c) {
            const aiNodeAnim* ch = a.mChannels[c];
            INode* node = ctx.NodeNamed(ch->mNodeName);
            if (!node) {
                ctx.Warn(clip.name, "it animates \"" + Str(ch->mNodeName) + "\", which is no node; those keys are lost");
                continue;
            }
            channels[node].emplace_back(&clip, ch);
        }
    }
    for (const auto& [source, node] : ctx.nodes) {
        auto it = channels.find(node);
        if (it == channels.end()) continue;
        NodeAnimation animation(ctx, node);
        for (const auto& [clip, ch] : it->second) animation.Add(*clip, *ch);
        animation.Finish();
    }
    ctx.host.SetAnimRange(Interval(0, TIME_TICKSPERSEC));
    ctx.host.SetTime(0);
}

} // namespace zyimport
