// The cover's hard shapes: tall windows cut by the monitor's edges and windows
// whose rows interleave (CoverShapes.h).
#include "CoverShapes.h"

#include <algorithm>

namespace CoverShapes {

namespace {

// Two single pixels a row over [from, to), at places that differ from row to row so that no two rows merge.
void AddScatter(std::vector<RECT>& parts, LONG width, LONG from, LONG to)
{
    const LONG half = width / 2;
    for (LONG row = from; row < to; ++row) {
        const LONG left = (row * 37) % half, right = half + (row * 61) % half;
        parts.push_back({left, row, left + 1, row + 1});
        parts.push_back({right, row, right + 1, row + 1});
    }
}

// Every pixel of each row over [from, to) but `holes` of them, which move from row to row: holes + 1 rectangles a
// row.
void AddRowsWithHoles(std::vector<RECT>& parts, LONG width, LONG from, LONG to, LONG holes)
{
    const LONG stretch = width / holes; // each hole lies in a stretch of its own
    for (LONG row = from; row < to; ++row) {
        LONG left = 0;
        for (LONG i = 0; i < holes; ++i) {
            const LONG hole = i * stretch + 1 + (row * 53 + i * 17) % (stretch - 2);
            parts.push_back({left, row, hole, row + 1});
            left = hole + 1;
        }
        parts.push_back({left, row, width, row + 1});
    }
}

void AddRowsWithAHole(std::vector<RECT>& parts, LONG width, LONG from, LONG to)
{
    AddRowsWithHoles(parts, width, from, to, 1);
}

} // namespace

Shape TallWindow(LONG width, LONG height, LONG tall, bool topEdge, LONG beyond, bool drawsAll)
{
    Shape shape;
    const LONG band = (9 * height + 99) / 100; // the rows left undrawn next to the edge
    shape.what = "a window " + std::to_string(tall) + " rows tall, " + std::to_string(beyond) + " rows past the monitor's "
            + (topEdge ? "top" : "bottom") + " edge, drawing " + (drawsAll ? "all of the monitor" : "91 % of it");
    // The monitor's rows in the window's coordinates.
    const LONG first = topEdge ? beyond : tall - beyond - height, last = first + height;
    shape.window = {0, -first, width, tall - first};
    if (topEdge) {
        (drawsAll ? AddScatter : AddRowsWithAHole)(shape.parts, width, 0, first);
        shape.parts.push_back({0, drawsAll ? first : first + band, width, last});
        AddScatter(shape.parts, width, last, tall);
    } else {
        AddScatter(shape.parts, width, 0, first);
        shape.parts.push_back({0, first, width, drawsAll ? last : last - band});
        (drawsAll ? AddScatter : AddRowsWithAHole)(shape.parts, width, last, tall);
    }
    shape.share = drawsAll ? 1.0 : static_cast<double>(height - band) / height;
    return shape;
}

std::vector<Shape> InterleavedWindows(LONG width, LONG height)
{
    std::vector<Shape> shapes(2);
    for (LONG parity = 0; parity < 2; ++parity) {
        Shape& shape = shapes[parity];
        shape.what = parity ? "the odd rows" : "the even rows";
        shape.window = {0, 0, width, height};
        for (LONG row = parity; row < height; row += 2)
            for (LONG piece = 0; piece < 10; ++piece)
                shape.parts.push_back({piece * width / 10, row, (piece + 1) * width / 10 - (piece < 9 ? 1 : 0), row + 1});
        shape.share = static_cast<double>((height - parity + 1) / 2) * (width - 9) / (static_cast<double>(width) * height);
    }
    return shapes;
}

Shape ManyPiecesCover(LONG width, LONG height, LONG rectangles)
{
    Shape shape;
    const LONG holes = std::max<LONG>(1, (rectangles + height - 1) / height - 1);
    shape.what = "a cover of " + std::to_string((holes + 1) * height) + " rectangles";
    shape.window = {0, 0, width, height};
    AddRowsWithHoles(shape.parts, width, 0, height, holes);
    shape.share = static_cast<double>(width - holes) / width;
    return shape;
}

Shape StackedBoxes(LONG width, LONG height, int index)
{
    constexpr LONG kColumns = 40, kRows = 25;
    Shape shape;
    shape.what = "stacked window " + std::to_string(index) + " of 1,000 boxes";
    shape.window = {0, 0, width, height};
    // Boxes of 0.387 of their cell's sides draw 15 % of it; the shift, up to 8 pixels each way, stays inside the cell.
    const LONG boxWidth = width * 387 / 1000 / kColumns, boxHeight = height * 387 / 1000 / kRows;
    const LONG shiftX = (index % 5) * 2, shiftY = (index / 5 % 5) * 2;
    for (LONG row = 0; row < kRows; ++row)
        for (LONG column = 0; column < kColumns; ++column) {
            const LONG left = column * width / kColumns + shiftX, top = row * height / kRows + shiftY;
            shape.parts.push_back({left, top, left + boxWidth, top + boxHeight});
        }
    shape.share = static_cast<double>(boxWidth * boxHeight * kColumns * kRows) / (static_cast<double>(width) * height);
    return shape;
}

std::vector<RECT> OnScreen(const Shape& shape)
{
    std::vector<RECT> parts = shape.parts;
    for (RECT& part : parts) OffsetRect(&part, shape.window.left, shape.window.top);
    return parts;
}

HRGN MakeRegion(const Shape& shape)
{
    std::vector<unsigned char> bytes(sizeof(RGNDATAHEADER) + sizeof(RECT) * shape.parts.size());
    auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
    data->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(shape.parts.size()), 0,
            {0, 0, shape.window.right - shape.window.left, shape.window.bottom - shape.window.top}};
    RECT* rects = reinterpret_cast<RECT*>(data->Buffer);
    for (size_t i = 0; i < shape.parts.size(); ++i) rects[i] = shape.parts[i];
    return ExtCreateRegion(nullptr, static_cast<DWORD>(bytes.size()), data);
}

} // namespace CoverShapes
