#pragma once
// The process-wide material catalogue: read from <plug-in configuration
// directory>/materials.lua on first use and kept while the plug-in stays loaded.
//
// Load-once rules: a query loads while the list is empty and no load has failed. A
// failed load is shown to the artist once (message box "Error", warning icon) and
// not repeated; what it read before the failure stays. A load that succeeds with
// no material leaves the list empty, so the next query reads the file again.
#include <string>
#include <vector>

#include "CatalogueReader.h"

class MaterialsList {
public:
    // The descriptions in catalogue order, loading first when needed.
    const std::vector<MaterialDesc>& materials();
    // The first description whose name equals name byte for byte, or null.
    const MaterialDesc* find(const std::string& name);

    bool loadFailed() const { return failed_; }
    // Back to the state before the first query (plug-in unload; tests).
    void reset();
    // Bounds of the catalogue script (tests lower them).
    void setLimits(const CatalogueLimits& limits) { limits_ = limits; }

private:
    void loadIfNeeded();

    std::vector<MaterialDesc> list_;
    bool failed_ = false;
    CatalogueLimits limits_;
};

// The catalogue of this plug-in.
MaterialsList& theMaterialsList();

// <GetDir(APP_PLUGCFG_DIR) as UTF-8>/materials.lua
std::string catalogueFilePath();

// Shortcuts to theMaterialsList().
const std::vector<MaterialDesc>& GetMaterials();
const MaterialDesc* FindMaterial(const std::string& name);
