// The greedy guillotine packing of the fewest-panes search.
//
// A packing takes the parts in some order and puts each at the top-left corner of the free
// rectangle its rule rates best, among the panes so far or on a new one; the rest of that
// rectangle is split into a piece right of the part and a piece below it, with the saw width
// lost at each cut. On long lists a grid of the free rectangles by their sides finds the place
// that a look at every rectangle finds, sooner. The parts' orders, the plan in the program's
// model and the packing job that every step of the search shares are here too.
#pragma once

#include "optimizer/CuttingJob.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace lumisect::fewest {

// A small, fast generator with a fixed sequence for a seed on every platform.
class CRandom {
public:
    explicit CRandom(std::uint64_t seed) : m_nState(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < bound
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }
    // 0 <= result < 1
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t m_nState;
};

// A part as the packings take it: its order, entered size, whether it may turn, its area.
struct Item {
    std::int16_t order = 0;
    float width = 0;
    float height = 0;
    bool turnable = false;
    double area = 0;
};

struct Rect {
    float top = 0;
    float left = 0;
    float right = 0;
    float bottom = 0;
};

// Which free rectangle a packing puts a part into: the one that leaves the shortest side beside
// or below it (among equals, the shortest longer side), or the one that leaves the least area
// (among equals, the shortest side).
enum class FitRule : std::uint8_t { ShortestLeftoverSide, SmallestLeftoverArea };
// How the rest of the rectangle is split: the first cut where it leaves the larger of the two
// pieces as large as possible, or along the part's right edge when at least as much is left
// beside the part as below it, else along its lower edge.
enum class SplitRule : std::uint8_t { LargerPiece, ShorterLeftover };

// How a packing chooses where a part goes and how the rest of its rectangle is split.
struct PackRule {
    FitRule fit = FitRule::ShortestLeftoverSide;
    SplitRule split = SplitRule::LargerPiece;
};

// The rules a packing may take, numbered: the fit rule in the higher bit.
inline constexpr std::size_t kPackRules = 4;
inline PackRule PackRuleOf(std::size_t number) {
    return PackRule{static_cast<FitRule>(number / 2), static_cast<SplitRule>(number % 2)};
}

// A rule drawn at random: the fit rule first, then the split rule.
inline PackRule RandomPackRule(CRandom& random) {
    const auto fit = static_cast<FitRule>(random.Below(2));
    const auto split = static_cast<SplitRule>(random.Below(2));
    return PackRule{fit, split};
}

struct Pane {
    std::vector<Rect> free;
    std::vector<Placement> placed; // pane numbers are given when the plan is written out
    std::vector<std::uint8_t>
        splits; // per part: 1 when the rest was cut along its right edge first
    double used = 0;
};

struct Layout {
    std::vector<Pane> panes;
    double Concentration() const {
        double sum = 0;
        for (const Pane& pane : panes) {
            sum += pane.used * pane.used;
        }
        return sum;
    }
};

class CFreeIndex;

class CPacker {
public:
    CPacker(const CuttingJob& job, float saw) : m_job(job), m_fSaw(saw) {}

    // Puts the item where the rule fits it best among the panes' free rectangles, or on a new
    // pane when it fits none. An index of the layout's free rectangles, when given, finds the
    // same place faster and is kept up to date.
    void Insert(Layout& layout, const Item& item, PackRule rule,
                CFreeIndex* index = nullptr) const {
        InsertSomewhere(layout, item, rule, true, index);
    }

    // Like Insert, but false instead of a new pane when the item fits on none; unless newPane.
    bool InsertSomewhere(Layout& layout, const Item& item, PackRule rule, bool newPane,
                         CFreeIndex* index = nullptr) const;

    Pane NewPane() const {
        Pane pane;
        pane.free.push_back(Rect{0, 0, m_job.MainPane().width, m_job.MainPane().height});
        return pane;
    }

    // A free rectangle of a pane that an item fits, how it is turned there and how well the
    // rule rates it (lower is better).
    struct Fit {
        std::size_t rect = 0;
        bool asEntered = true;
        double score = std::numeric_limits<double>::max();
        double tie = std::numeric_limits<double>::max();
    };

    // The scan of every pane's free rectangles, for a layout without an index.
    bool InsertScanning(Layout& layout, const Item& item, PackRule rule, bool newPane) const {
        Fit best;
        int bestPane = -1;
        for (std::size_t p = 0; p < layout.panes.size(); ++p) {
            if (FindFit(layout.panes[p], item, rule, best)) {
                bestPane = static_cast<int>(p);
            }
        }
        if (bestPane < 0) {
            if (!newPane) {
                return false;
            }
            layout.panes.push_back(NewPane());
            bestPane = static_cast<int>(layout.panes.size() - 1);
            best.rect = 0;
            best.asEntered = NewPaneAsEntered(item);
        }
        Place(layout.panes[static_cast<std::size_t>(bestPane)], best.rect, item, best.asEntered,
              rule);
        return true;
    }

    // Whether an item that fits no free rectangle goes on the new pane as entered.
    bool NewPaneAsEntered(const Item& item) const {
        const bool fitsUpright =
            item.width <= m_job.MainPane().width && item.height <= m_job.MainPane().height;
        return fitsUpright || !item.turnable;
    }

public:
    // Whether the pane has a free rectangle that the rule rates above fit; if so, fit is it.
    static bool FindFit(const Pane& pane, const Item& item, PackRule rule, Fit& fit) {
        bool found = false;
        const std::vector<Rect>& rects = pane.free;
        for (std::size_t r = 0; r < rects.size(); ++r) {
            bool asEntered = true;
            double score = 0;
            double tie = 0;
            if (Rate(rects[r], item, rule, asEntered, score, tie) &&
                (score < fit.score || (score == fit.score && tie < fit.tie))) {
                fit = Fit{r, asEntered, score, tie};
                found = true;
            }
        }
        return found;
    }

    static float Width(const Rect& r) { return Extent(r.left, r.right); }
    static float Height(const Rect& r) { return Extent(r.top, r.bottom); }

private:
    static float Extent(float from, float to) {
        return static_cast<float>(static_cast<double>(to) - static_cast<double>(from));
    }

public:
    // Puts the item into the pane's free rectangle, the rest split by the rule.
    void Place(Pane& pane, std::size_t rectIndex, const Item& item, bool asEntered,
               PackRule rule) const {
        PlaceSplit(pane, rectIndex, item, asEntered,
                   VerticalFirst(pane.free[rectIndex], item, asEntered, rule));
    }

    // Whether the rule cuts the rest of the rectangle along the item's right edge first.
    bool VerticalFirst(const Rect& r, const Item& item, bool asEntered, PackRule rule) const {
        const auto [dx, dy] = PlacedSizeOf(item.width, item.height, asEntered);
        const double saw = m_fSaw;
        const double fw = Extent(r.left, r.right);
        const double fh = Extent(r.top, r.bottom);
        const double restWidth = fw - dx - saw;
        const double restHeight = fh - dy - saw;
        if (rule.split == SplitRule::LargerPiece) {
            // Right piece full height, or lower piece full width: the larger piece larger.
            const double vertical = std::max(restWidth * fh, dx * restHeight);
            const double horizontal = std::max(restWidth * dy, fw * restHeight);
            return vertical > horizontal;
        }
        return restWidth >= restHeight;
    }

    // The pieces right of and below an item at the top left of r.
    void Pieces(const Rect& r, float dx, float dy, bool verticalFirst, Rect& right,
                Rect& lower) const {
        const double saw = m_fSaw;
        right = Rect{r.top, static_cast<float>((r.left + saw) + dx), r.right,
                     verticalFirst ? r.bottom : static_cast<float>(r.top + dy)};
        lower = Rect{static_cast<float>((r.top + saw) + dy), r.left,
                     verticalFirst ? static_cast<float>(r.left + dx) : r.right, r.bottom};
    }

    // How well the item fits r by the rule, lower is better; false when it does not fit.
    static bool Rate(const Rect& r, const Item& item, PackRule rule, bool& asEntered, double& score,
                     double& tie) {
        bool found = false;
        const float fw = Extent(r.left, r.right);
        const float fh = Extent(r.top, r.bottom);
        for (int turn = 0; turn < (item.turnable ? 2 : 1); ++turn) {
            const float dx = turn == 0 ? item.width : item.height;
            const float dy = turn == 0 ? item.height : item.width;
            if (dx > fw || dy > fh) {
                continue;
            }
            const double lw = static_cast<double>(fw) - dx;
            const double lh = static_cast<double>(fh) - dy;
            const double s = rule.fit == FitRule::ShortestLeftoverSide
                                 ? std::min(lw, lh)
                                 : static_cast<double>(fw) * fh - item.area;
            const double t =
                rule.fit == FitRule::ShortestLeftoverSide ? std::max(lw, lh) : std::min(lw, lh);
            if (!found || s < score || (s == score && t < tie)) {
                asEntered = turn == 0;
                score = s;
                tie = t;
                found = true;
            }
        }
        return found;
    }

private:
    // Puts the item at the top left of the pane's free rectangle, the rest cut first along the
    // item's right edge (verticalFirst) or its lower edge.
    void PlaceSplit(Pane& pane, std::size_t rectIndex, const Item& item, bool asEntered,
                    bool verticalFirst) const {
        const Rect r = pane.free[rectIndex];
        const auto [dx, dy] = PlacedSizeOf(item.width, item.height, asEntered);
        Rect right;
        Rect lower;
        Pieces(r, dx, dy, verticalFirst, right, lower);
        pane.placed.push_back(
            Placement{r.top, r.left, item.order, 0, static_cast<std::uint8_t>(asEntered ? 1 : 0)});
        pane.splits.push_back(static_cast<std::uint8_t>(verticalFirst ? 1 : 0));
        pane.used += item.area;
        pane.free.erase(pane.free.begin() + static_cast<std::ptrdiff_t>(rectIndex));
        for (const Rect& piece : {right, lower}) {
            if (RectangleArea(piece.top, piece.left, piece.right, piece.bottom) > 0) {
                pane.free.push_back(piece);
            }
        }
    }

    const CuttingJob& m_job;
    float m_fSaw;
};

// Free rectangles in a grid of their widths and heights, so that an item's best fit is sought
// only in the cells whose rectangles can still score as well as the best found so far, not
// among all rectangles. Each rectangle has its pane and a number that grows with the order in
// which a scan of the pane meets it; the grid finds the rectangle such a scan of every pane
// finds: the best by the rule, the earliest pane and then the earliest rectangle among equals.
// Rectangles narrower than every part's shorter side are left out: nothing fits into them.
class CFreeGrid {
public:
    CFreeGrid(PackRule rule, float shortestSide, float paneWidth, float paneHeight);

    // The best rectangle for the item: its pane and number; false when none holds it.
    bool Find(const Item& item, std::uint32_t& pane, std::uint32_t& number, bool& asEntered);

    void Add(std::uint32_t pane, std::uint32_t number, const Rect& r);
    void Erase(std::uint32_t pane, std::uint32_t number, const Rect& r);

private:
    static constexpr std::size_t kCells = 64;

    struct Entry {
        std::uint32_t pane = 0;
        std::uint32_t number = 0;
        Rect rect;
    };

    struct Cell {
        std::vector<Entry> entries;
        std::uint64_t query = 0; // the last search that looked into it
    };

    struct Best {
        const Entry* entry = nullptr;
        bool asEntered = true;
        double score = 0;
        double tie = 0;
    };

    // The cells a rectangle with the item as given (dx wide, dy high) can lie in are those
    // from the item's own cell right and down. Their lower edges bound the score of what they
    // hold: the leftover on a side is at least the edge less the item's side, the area at
    // least the product of the edges; the search stops where that bound passes the best.
    void FindTurned(const Item& item, float dx, float dy, Best& best);
    void Visit(std::size_t column, std::size_t row, const Item& item, Best& best);
    static bool Earlier(const Entry& a, const Entry& b);
    // The last cell whose lower edge is not above the length.
    static std::size_t CellOf(const std::array<float, kCells>& edges, float length);
    // The cell of the rectangle, false when it is too narrow for any part.
    bool CellFor(const Rect& r, std::size_t& column, std::size_t& row) const;

    PackRule m_rule;
    float m_fShortestSide;
    // The lower edges of the cells' widths and heights, from 0.
    std::array<float, kCells> m_widthEdges{};
    std::array<float, kCells> m_heightEdges{};
    std::vector<Cell> m_cells; // column by column
    // Per column the rows, per row the columns, of the cells that hold a rectangle.
    std::array<std::uint64_t, kCells> m_columnRows{};
    std::array<std::uint64_t, kCells> m_rowColumns{};
    std::uint64_t m_nQuery = 0;
};

// The free rectangles of a layout's panes in a grid, kept up to date as parts go in.
class CFreeIndex {
public:
    CFreeIndex(const Layout& layout, PackRule rule, float shortestSide, float paneWidth,
               float paneHeight);

    // The best free rectangle for the item among all panes, where the packer's scan of every
    // pane finds it; false when none holds it.
    bool Find(const Item& item, std::size_t& pane, std::size_t& rect, bool& asEntered);

    // After a part went into free rectangle rect of the pane: the packer took it out and
    // appended the pieces left. A pane the index does not know yet is added whole.
    void Placed(const Layout& layout, std::size_t pane, std::size_t rect);

private:
    void Add(const Layout& layout, std::size_t pane);

    // A rectangle's number grows with its place in the pane's list: the list only loses
    // rectangles and gains new ones at its end.
    void Append(std::size_t pane, const Rect& r);

    CFreeGrid m_grid;
    // Per pane, the numbers and rectangles of its free rectangles in the order of its list.
    std::vector<std::vector<std::uint32_t>> m_numbers;
    std::vector<std::vector<Rect>> m_rects;
    std::uint32_t m_nNext = 0;
};

// The orders a packing takes the parts in, each largest first by its own measure.
enum class OrderKey { Area, LongerSide, Height, Width, Perimeter, Count };

// Sorts the items by the key, largest first, each key scaled by a random factor within
// 1 +- noise (none for 0); equal keys keep their order.
void SortItems(std::vector<Item>& items, OrderKey key, double noise, CRandom* random);

// The plan in the program's model: panes numbered in their order, scraps by ascending area.
Solution ToSolution(const Layout& layout);

// What every step of the search packs with: the packer, the pane's size, the parts by
// descending area and by their order, the scrap threshold, and from how many looks at free
// rectangles on a packing looks them up in a grid.
struct PackingJob {
    PackingJob(const CuttingJob& job, std::vector<Item> parts, std::size_t gridFromLooks);

    const Item& ItemOf(std::int16_t order) const {
        return byOrder[static_cast<std::size_t>(order - 1)];
    }
    // Whether plan a ranks before plan b (see RanksBefore).
    bool Better(const Solution& a, const Solution& b) const { return RanksBefore(a, b, threshold); }
    int Significant(const Solution& solution) const {
        return SignificantScraps(solution, threshold);
    }

    CPacker packer;
    float paneWidth;
    float paneHeight;
    std::vector<Item> items;
    std::vector<Item> byOrder;
    float threshold;
    // No part fits into a free rectangle narrower than this.
    float shortestSide = std::numeric_limits<float>::max();
    // Parts times free rectangles from which a packing looks them up in a grid.
    std::size_t gridFrom;
};

} // namespace lumisect::fewest
