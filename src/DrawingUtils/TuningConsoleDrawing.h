// Drawing of the tuning console into a text list: the header with the cursor
// path and filter, and a window of tree lines around the cursor line.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <string>

class CachedText;

namespace TuningConsoleDrawing {

// The header and the tree lines around the console's cursor line.
void Draw(TuningControl& control, CachedText& text, const TuningControl::CConsoleStyle& style);

// Queues the node's console lines (an open node's lines below it included) into the text; `line` is the
// node's line number, `cursorLine` the console cursor's, `details` the show-details switch.
void DrawNode(TuningControl::CNode& node, CachedText& text, const TuningControl::CConsoleStyle& style, int line,
        int depth, const std::string& name, int cursorLine, bool details);

} // namespace TuningConsoleDrawing
