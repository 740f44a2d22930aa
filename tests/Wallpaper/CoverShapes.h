// Shaped windows that try the cover's count where it is hardest: windows taller
// than the monitor, cut by its top or bottom edge, whose regions hold thousands
// of rectangles (most of them off the monitor), and two full-screen windows
// whose drawn rows interleave. Each shape is its window's rectangle on the
// screen and its region's rectangles in the window's own coordinates, so that a
// test can make a real window of it or take its rectangles as they are.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace CoverShapes {

struct Shape {
    std::string what;
    RECT window = {};          // on the screen
    std::vector<RECT> parts;   // the region's, in the window's coordinates
    double share = 0.0;        // of the monitor the shape draws
};

// A window as wide as a width x height monitor at (0, 0) and `tall` rows tall, reaching `beyond` rows past the
// monitor's top or bottom edge. On the monitor it draws every row, or all but the rows next to that edge (9 % of the
// monitor); past the edge it draws the opposite of what lies on the monitor beside it (a scatter of single pixels, or
// every row but a pixel), and further on the scatter again: thousands of rectangles, nearly all of them off the
// monitor.
Shape TallWindow(LONG width, LONG height, LONG tall, bool topEdge, LONG beyond, bool drawsAll);

// Two full-screen windows whose drawn rows interleave, one the even rows and one the odd, each row in ten pieces with
// a pixel between them: each draws about half of the monitor and together all but nine columns.
std::vector<Shape> InterleavedWindows(LONG width, LONG height);

// A window over all of a width x height monitor drawing every row in pieces, a pixel between them at places that move
// from row to row: at least `rectangles` rectangles, all but a pixel a piece of the monitor.
Shape ManyPiecesCover(LONG width, LONG height, LONG rectangles);

// A window over all of a width x height monitor drawing 40 x 25 boxes spread from edge to edge, together 15 % of it
// (1,000 rectangles), moved by a few pixels for each `index` so that a stack of such windows draws more together
// (about a third of the monitor, whatever their number) but never covers it.
Shape StackedBoxes(LONG width, LONG height, int index);

// The shape's region in screen coordinates.
std::vector<RECT> OnScreen(const Shape& shape);
// The shape's region for SetWindowRgn.
HRGN MakeRegion(const Shape& shape);

} // namespace CoverShapes
