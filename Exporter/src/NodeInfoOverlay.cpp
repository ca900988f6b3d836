/*
 * Draws the user-defined text of the selected nodes over the active viewport. A selection-change
 * notification calls refresh on the one process-wide overlay, which rebuilds its lines through
 * nodeInfoLines and registers the overlay as a redraw callback the first time. After that, proc
 * draws the stored lines after each redraw. stopNodeInfoOverlay removes the notification, leaves
 * the host's redraw callbacks and empties the lines.
 */
#include "NodeInfoOverlay.h"

#include "ExporterOptions.h"

namespace zyexp {

namespace {

void onSelectionChanged(void*, NotifyInfo*)
{
    // The option is read again at each selection change, so a changed showNodeInfo shows at the
    // next refresh.
    nodeInfoOverlay().refresh(GetCOREInterface());
}

} // namespace

std::vector<OverlayLine> nodeInfoLines(Interface* host, bool show)
{
    std::vector<OverlayLine> lines;
    if (!show || !host)
        return {OverlayLine{0, MSTR()}};
    for (int i = 0; i < host->GetSelNodeCount(); ++i) {
        INode* node = host->GetSelNode(i);
        if (!node)
            continue;
        MSTR text;
        node->GetUserPropBuffer(text);
        if (text.empty())
            continue;
        // A null node name prints as empty quotes.
        lines.push_back({0, _M("Node '") + MSTR(node->GetName() ? node->GetName() : _M("")) + _M("':")});
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find(_M('\n'), start);
            if (end == MSTR::npos) {
                lines.push_back({50, text.substr(start)});
                break;
            }
            // A "\r" before the "\n" stays in the stored line; proc strips it only when drawing.
            lines.push_back({50, text.substr(start, end - start)});
            start = end + 1;
        }
    }
    return lines;
}

void NodeInfoOverlay::refresh(Interface* host)
{
    if (!host)
        return;
    lines_ = nodeInfoLines(host, options().showNodeInfo());
    // Registration happens once; registered_ also tells unregister whether there is anything to
    // remove.
    if (!registered_) {
        host->RegisterRedrawViewsCallback(this);
        registered_ = true;
    }
}

void NodeInfoOverlay::proc(Interface* host)
{
    if (!registered_ || lines_.empty() || !host)
        return;
    GraphicsWindow* gw = host->GetActiveViewExp().getGW();
    if (!gw)
        return;
    gw->setTransform(Matrix3());
    gw->setColor(TEXT_COLOR, 1.0f, 1.0f, 0.0f);
    for (size_t i = 0; i < lines_.size(); ++i) {
        MSTR text = lines_[i].text;
        std::erase_if(text, [](MCHAR c) { return c == _M('\n') || c == _M('\r'); });
        // Example: the third line (i 2) of a node's text, indent 50, is drawn at x 70, y 180.
        IPoint3 at(lines_[i].indent + 20, 150 + 15 * int(i), 0);
        gw->hText(&at, text.c_str());
    }
}

void NodeInfoOverlay::unregister(Interface* host)
{
    if (registered_ && host)
        host->UnRegisterRedrawViewsCallback(this);
    // Reset even without a host, so a later refresh registers again.
    registered_ = false;
    lines_.clear();
}

NodeInfoOverlay& nodeInfoOverlay()
{
    static NodeInfoOverlay overlay;
    return overlay;
}

void startNodeInfoOverlay()
{
    RegisterNotification(onSelectionChanged, nullptr, NOTIFY_SELECTIONSET_CHANGED);
}

void stopNodeInfoOverlay()
{
    UnRegisterNotification(onSelectionChanged, nullptr, NOTIFY_SELECTIONSET_CHANGED);
    nodeInfoOverlay().unregister(GetCOREInterface());
}

} // namespace zyexp
