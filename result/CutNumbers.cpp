#include "result/CutNumbers.h"

#include <algorithm>
#include <cstdlib>

namespace lumisect {

namespace {

// What a place costs, added up: covering another line outweighs standing off the pane, and
// that outweighs any distance along a line.
constexpr int kCoversALine = 1 << 20;    // a place over another cut line hides part of it
constexpr int kOutsideThePane = 1 << 16; // a number off the pane is further from its cut
constexpr int kOtherSide = 1;            // left of a vertical line, above a horizontal one
constexpr int kBeyondAnEnd = 64;         // past the line's start or end, on its extension

struct Place {
    RectEdges rect;
    int cost = 0;
};

bool Overlap(const RectEdges& a, const RectEdges& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Within(const RectEdges& inner, const RectEdges& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The pixels a line's pen covers.
RectEdges LineRect(const CutLine& line) {
    const int half = line.penWidth / 2;
    return {std::min(line.from.x, line.to.x) - half, std::min(line.from.y, line.to.y) - half,
            std::max(line.from.x, line.to.x) + half + 1,
            std::max(line.from.y, line.to.y) + half + 1};
}

// The places beside a line and beyond its ends, each with what it costs to go there: the
// pixels from the line's start, twice, so that a place on the usual side a pixel further
// still wins over the other side.
std::vector<Place> PlacesOf(const CutLine& line, TextSize size) {
    std::vector<Place> places;
    const bool vertical = line.direction == CutDirection::Vertical;
    // Along the line: a is the coordinate across it, s and e its start and end.
    const int a = vertical ? line.from.x : line.from.y;
    const int s = vertical ? line.from.y : line.from.x;
    const int e = vertical ? line.to.y : line.to.x;
    const int along = vertical ? size.height : size.width;
    const int across = vertical ? size.width : size.height;
    // Right of (below) the line as the drawing always had it, clear of its pen, and left of
    // (above) it as far from the line's middle.
    const int clear = std::max(line.penWidth / 2, 1);
    const int usualNear = vertical ? a + clear + 2 : a + clear + 1;
    const int otherFar = 2 * a - usualNear + 1;
    const auto rect = [&](int acrossFrom, int alongFrom) {
        return vertical ? RectEdges{acrossFrom, alongFrom, acrossFrom + across, alongFrom + along}
                        : RectEdges{alongFrom, acrossFrom, alongFrom + along, acrossFrom + across};
    };
    // A pixel after the start, then on along the line; a line shorter than the number
    // slides it back so that it still runs beside the line.
    const int first = s + 1;
    const int last = std::max(first, e - along);
    const int back = std::min(first, e - along);
    for (int p = back; p <= last; ++p) {
        const int cost = 2 * std::abs(p - first);
        places.push_back({rect(usualNear, p), cost});
        places.push_back({rect(otherFar - across, p), cost + kOtherSide});
    }
    // Centred on the line's extension, past its start and past its end.
    const int centred = a - across / 2;
    places.push_back({rect(centred, s - clear - 1 - along), kBeyondAnEnd});
    places.push_back({rect(centred, e + clear + 1), kBeyondAnEnd + 2 * (e - s)});
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& x, const Place& y) { return x.cost < y.cost; });
    return places;
}

} // namespace

void AddLabelRects(const RectEdges& piece, const std::vector<PieceLabel>& labels,
                   const MeasureText& measure, std::vector<RectEdges>& rects) {
    for (const PieceLabel& label : labels) {
        const TextSize size = measure(label.text);
        const LabelBox box = PlaceLabel(piece, label.place, size.width, size.height);
        if (box.visible.right > box.visible.left && box.visible.bottom > box.visible.top) {
            rects.push_back(box.visible);
        }
    }
}

std::vector<RectEdges> PlaceCutNumbers(const std::vector<CutLine>& lines,
                                       const MeasureText& measure,
                                       const std::vector<RectEdges>& labels,
                                       const CutNumberArea& area) {
    std::vector<RectEdges> lineRects;
    lineRects.reserve(lines.size());
    for (const CutLine& line : lines) {
        lineRects.push_back(LineRect(line));
    }
    std::vector<RectEdges> numbers;
    numbers.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextSize size = measure(lines[i].label);
        RectEdges chosen{lineRects[i].left, lineRects[i].top, lineRects[i].left, lineRects[i].top};
        if (size.width > 0 && size.height > 0) {
            int best = -1;
            for (const Place& place : PlacesOf(lines[i], size)) {
                if (best >= 0 && place.cost >= best) {
                    break; // the places come cheapest first, and a penalty only adds
                }
                const RectEdges& r = place.rect;
                const auto covers = [&r](const RectEdges& other) { return Overlap(r, other); };
                if (!Within(r, area.drawing) || std::any_of(labels.begin(), labels.end(), covers) ||
                    std::any_of(numbers.begin(), numbers.end(), covers)) {
                    continue;
                }
                int cost = place.cost;
                if (!Within(r, area.pane)) {
                    cost += kOutsideThePane;
                }
                for (std::size_t j = 0; j < lineRects.size(); ++j) {
                    if (j != i && Overlap(r, lineRects[j])) {
                        cost += kCoversALine;
                        break;
                    }
                }
                if (best < 0 || cost < best) {
                    best = cost;
                    chosen = r;
                }
            }
        }
        numbers.push_back(chosen);
    }
    return numbers;
}

} // namespace lumisect
