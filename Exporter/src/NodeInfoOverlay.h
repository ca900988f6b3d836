#pragma once
// The node information overlay: the user-defined text of the selected nodes,
// drawn in yellow in the active viewport after every redraw. It is rebuilt when
// the selection changes and when the options change (option showNodeInfo).
#include <vector>

#include "maxsdk/Max.h"

namespace zyexp {

struct OverlayLine {
    int indent = 0; // pixels
    MSTR text;
};

// For every selected node with text, in selection order: "Node '<name>':" at
// indent 0, then each line of its text (split at "\n"; a final "\n" adds no
// empty line) at indent 50. With show off, one empty line.
std::vector<OverlayLine> nodeInfoLines(Interface* host, bool show);

class NodeInfoOverlay : public RedrawViewsCallback {
public:
    // Rebuilds the lines from the selection; registers with the host the first time.
    void refresh(Interface* host);
    // Line i at (indent + 20, 150 + 15 i) without its "\n" and "\r".
    void proc(Interface* host) override;
    // Leaves the host (the library is unloaded).
    void unregister(Interface* host);
    const std::vector<OverlayLine>& lines() const noexcept { return lines_; }

private:
    std::vector<OverlayLine> lines_;
    bool registered_ = false;
};

// The process-wide overlay.
NodeInfoOverlay& nodeInfoOverlay();

// Selection-change notifications refresh the overlay while the library is loaded.
void startNodeInfoOverlay();
void stopNodeInfoOverlay();

} // namespace zyexp
