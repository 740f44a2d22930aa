// Drawing of the tuning console into a text list: the header with the cursor
// path and filter, and a window of tree lines around the cursor line. The
// bodies of TuningControl::Draw, DrawHeader and CLeaf::DrawDetails are here,
// with the fonts the tuning tree's own library does not reach.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <string>

class CachedText;

namespace TuningConsoleDrawing {

// Queues the node's console lines (an open node's lines below it included) into the text; `line` is the
// node's line number, `cursorLine` the console cursor's, `details` the show-details switch.
void DrawNode(TuningControl::CNode& node, CachedText& text, const TuningControl::CConsoleStyle& style, int line,
        int depth, const std::string& name, int cursorLine, bool details);

} // namespace TuningConsoleDrawing
