/*
 * Implements the lazy catalogue: every query goes through loadIfNeeded, which reads the file into
 * list_ or, when reading throws, sets failed_ and shows the message once.
 */
#include "MaterialsList.h"

#include "maxsdk/Interface.h"
#include "zy/ExtException.h"

const std::vector<MaterialDesc>& MaterialsList::materials() {
    loadIfNeeded();
    return list_;
}

const MaterialDesc* MaterialsList::find(const std::string& name) {
    loadIfNeeded();
    for (const MaterialDesc& d : list_)
        if (d.materialName == name) return &d;
    return nullptr;
}

void MaterialsList::reset() {
    list_.clear();
    failed_ = false;
}

void MaterialsList::loadIfNeeded() {
    // A non-empty list or an earlier failure stops a reload; a successful read that found no
    // material leaves the list empty, so the next query reads again.
    if (!list_.empty() || failed_) return;
    std::string message;
    try {
        // When this throws, list_ keeps what readCatalogue appended before the failure.
        readCatalogue(catalogueFilePath(), list_, limits_);
        return;
    } catch (const std::exception& e) {
        message = e.what();
    }
    failed_ = true;
    Interface* ip = GetCOREInterface();
    ip->GetUIServices().MessageBox(ip->GetMAXHWnd(), FromUTF8(message), _M("Error"), MB_OK | MB_ICONWARNING);
}

MaterialsList& theMaterialsList() {
    static MaterialsList list;
    return list;
}

std::string catalogueFilePath() {
    const MCHAR* dir = GetCOREInterface()->GetDir(APP_PLUGCFG_DIR);
    // When the host gives no directory, the path becomes "/materials.lua".
    return ToUTF8(dir ? MSTR(dir) : MSTR()) + "/materials.lua";
}

const std::vector<MaterialDesc>& GetMaterials() { return theMaterialsList().materials(); }
const MaterialDesc* FindMaterial(const std::string& name) { return theMaterialsList().find(name); }
