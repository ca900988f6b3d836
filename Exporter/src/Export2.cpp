#include "Export2.h"

namespace zyexp {

// Geometry is not exported yet: these leave the model as it is.
void exportGeometry(ExportContext&, INode*, model::Node*, Object*, const lu::NodeRecord&) {}
void exportCollisionSegments(ExportContext&, INode*, model::Node*, Object*, const lu::NodeRecord&) {}
void exportShapeLines(ExportContext&, INode*, model::Node*, Object*, const lu::NodeRecord&) {}

} // namespace zyexp
