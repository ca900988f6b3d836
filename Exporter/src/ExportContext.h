#pragma once
// What the builders of one export share: the host, the time of the export, the
// conversion into model space, the model being built and the per-export
// helpers. The driver (ZyModelExporter) owns every object named here and fills
// the context at the start of each export; builders only read the pointers.
#include "Math.h"
#include "maxsdk/Max.h"

namespace model {
class RootNode;
}

namespace zyexp {

class MtlKeeper;       // per-export material cache
class ExporterOptions; // process-wide options
class SkinExport;      // bones and skins (per-vertex weights); null until skins are exported
class NormalSmoother;  // cross-node normal smoothing; null outside an export

struct ExportContext {
    Interface* host = nullptr;
    TimeValue time = 0;
    // Host world space (Z-up, host units) to model space (Y-up, model scale):
    // the axis swap times the model scale.
    osg::Mat4d conversion;
    model::RootNode* root = nullptr;
    MtlKeeper* materials = nullptr;
    const ExporterOptions* options = nullptr;
    SkinExport* skins = nullptr;
    NormalSmoother* smoother = nullptr;
};

} // namespace zyexp
