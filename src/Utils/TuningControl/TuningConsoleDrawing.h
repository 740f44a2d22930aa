// Drawing of the tuning console into a text sink: the header with the cursor path and filter, and a window of tree
// lines around the cursor line (TuningControl::Draw, DrawHeader, CLeaf::DrawDetails and the tree's lines).
#pragma once

#include "Utils/TuningControl/TuningControl.h"
#include "Utils/TuningControl/TuningTextSink.h"

#include <string>

namespace TuningConsoleDrawing {

// Queues the node's console lines (an open node's lines below it included) into the text; `line` is the
// node's line number, `cursorLine` the console cursor's, `details` the show-details switch.
void DrawNode(TuningControl::CNode& node, TuningControl::CTextSink& text, const TuningControl::CConsoleStyle& style, int line,
        int depth, const std::string& name, int cursorLine, bool details);

} // namespace TuningConsoleDrawing
