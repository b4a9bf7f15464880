#include "optimizer/FewestPanes.h"

#include "optimizer/LowerBounds.h"
#include "optimizer/SearchThreads.h"
#include "optimizer/TimeLimit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lumisect {
namespace {

using Clock = std::chrono::steady_clock;

// Progress counters are published every so many steps.
constexpr std::uint64_t kPublishEvery = 64;
constexpr std::uint64_t kNoStep = std::numeric_limits<std::uint64_t>::max();
// Filling panes one at a time: the tries per pane for the first plan and in a recreate, the
// share of recreates that fill new panes so, and the first plan's fixed seed.
constexpr int kConstructTries = 64;
constexpr int kRecreateTries = 8;
constexpr double kPaneFillShare = 0.5;
constexpr std::uint64_t kConstructSeed = 0x5EED;
// The first plan's filling of panes one at a time rates about tries x parts^2 / 4 free
// rectangles; its tries come down so that it rates no more than this many.
constexpr double kConstructFillWork = double{1 << 24};
// The first plan's packings look at the stop and the clock every so many parts.
constexpr std::size_t kConstructCheckEvery = 256;

// The search for one pane fewer: its share of the steps, how many steps back a change is
// compared with, the most parts a step takes off a pane, and the share of steps that pack a
// pane's other parts again from empty instead of leaving them where they are.
constexpr double kGoalShare = 0.5;
constexpr std::size_t kGoalHistory = 2000;
constexpr std::size_t kGoalRemoveMost = 12;
constexpr double kGoalRepackShare = 1.0 / 3;
// The exact search runs beside the improvements on a thread of its own, up to this many
// nodes; its best plan, when it ends within them, is one more candidate, so that a plan of
// this search never has more panes than the exact search's.
constexpr std::uint64_t kExactNodeBudget = std::uint64_t{1} << 23;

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

// How a packing chooses where a part goes and how the rest of its rectangle is split.
struct PackRule {
    int fit = 0;   // 0: the shorter leftover side smallest; 1: the leftover area smallest
    int split = 0; // 0: the larger piece as large as possible; 1: cut the shorter leftover
};

struct Pane {
    std::vector<Rect> free;
    std::vector<Placement> placed; // pane numbers are given when the plan is written out
    std::vector<std::uint8_t> splits; // per part: 1 when the rest was cut along its right edge first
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

private:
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

public:
    static float Width(const Rect& r) { return Extent(r.left, r.right); }
    static float Height(const Rect& r) { return Extent(r.top, r.bottom); }

private:
    static float Extent(float from, float to) {
        return static_cast<float>(static_cast<double>(to) - static_cast<double>(from));
    }

    void Place(Pane& pane, std::size_t rectIndex, const Item& item, bool asEntered,
               PackRule rule) const {
        PlaceSplit(pane, rectIndex, item, asEntered,
                   VerticalFirst(pane.free[rectIndex], item, asEntered, rule));
    }

public:
    // Whether the rule cuts the rest of the rectangle along the item's right edge first.
    bool VerticalFirst(const Rect& r, const Item& item, bool asEntered, PackRule rule) const {
        const auto [dx, dy] = PlacedSizeOf(item.width, item.height, asEntered);
        const double saw = m_fSaw;
        const double fw = Extent(r.left, r.right);
        const double fh = Extent(r.top, r.bottom);
        const double restWidth = fw - dx - saw;
        const double restHeight = fh - dy - saw;
        if (rule.split == 0) {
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
    static bool Rate(const Rect& r, const Item& item, PackRule rule, bool& asEntered,
                     double& score, double& tie) {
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
            const double s = rule.fit == 0 ? std::min(lw, lh)
                                           : static_cast<double>(fw) * fh - item.area;
            const double t = rule.fit == 0 ? std::max(lw, lh) : std::min(lw, lh);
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
        pane.placed.push_back(Placement{r.top, r.left, item.order, 0,
                                        static_cast<std::uint8_t>(asEntered ? 1 : 0)});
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
    CFreeGrid(PackRule rule, float shortestSide, float paneWidth, float paneHeight)
        : m_rule(rule), m_fShortestSide(shortestSide), m_cells(kCells * kCells) {
        // Finer steps for the short sides that most free rectangles have: each step about
        // 9 % longer than the one before.
        for (std::size_t k = 0; k < kCells; ++k) {
            const double share = (std::exp2(static_cast<double>(k) / 8) - 1) / 255;
            m_widthEdges[k] = static_cast<float>(paneWidth * share);
            m_heightEdges[k] = static_cast<float>(paneHeight * share);
        }
    }

    // The best rectangle for the item: its pane and number; false when none holds it.
    bool Find(const Item& item, std::uint32_t& pane, std::uint32_t& number, bool& asEntered) {
        ++m_nQuery;
        Best best;
        FindTurned(item, item.width, item.height, best);
        if (item.turnable && item.width != item.height) {
            FindTurned(item, item.height, item.width, best);
        }
        if (best.entry == nullptr) {
            return false;
        }
        pane = best.entry->pane;
        number = best.entry->number;
        asEntered = best.asEntered;
        return true;
    }

    void Add(std::uint32_t pane, std::uint32_t number, const Rect& r) {
        std::size_t column = 0;
        std::size_t row = 0;
        if (CellFor(r, column, row)) {
            m_cells[column * kCells + row].entries.push_back(Entry{pane, number, r});
            m_columnRows[column] |= std::uint64_t{1} << row;
            m_rowColumns[row] |= std::uint64_t{1} << column;
        }
    }

    void Erase(std::uint32_t pane, std::uint32_t number, const Rect& r) {
        std::size_t column = 0;
        std::size_t row = 0;
        if (!CellFor(r, column, row)) {
            return;
        }
        std::vector<Entry>& entries = m_cells[column * kCells + row].entries;
        const auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
            return entry.pane == pane && entry.number == number;
        });
        *at = entries.back();
        entries.pop_back();
        if (entries.empty()) {
            m_columnRows[column] &= ~(std::uint64_t{1} << row);
            m_rowColumns[row] &= ~(std::uint64_t{1} << column);
        }
    }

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
    void FindTurned(const Item& item, float dx, float dy, Best& best) {
        const std::size_t column = CellOf(m_widthEdges, dx);
        const std::size_t row = CellOf(m_heightEdges, dy);
        const auto beyond = [&](double bound) {
            return best.entry != nullptr && bound > best.score;
        };
        if (m_rule.fit == 1) {
            for (std::size_t c = column; c < kCells; ++c) {
                const double width = m_widthEdges[c];
                if (beyond(width * m_heightEdges[row] - item.area)) {
                    break;
                }
                for (std::uint64_t rows = m_columnRows[c] >> row << row; rows != 0;
                     rows &= rows - 1) {
                    const auto r = static_cast<std::size_t>(std::countr_zero(rows));
                    if (beyond(width * m_heightEdges[r] - item.area)) {
                        break;
                    }
                    Visit(c, r, item, best);
                }
            }
            return;
        }
        // The columns of the rectangles that leave the least beside the item, and the rows
        // of those that leave the least below it, nearest first.
        for (std::size_t k = 0;; ++k) {
            const std::size_t c = column + k;
            const std::size_t r = row + k;
            const bool byWidth = c < kCells && !beyond(static_cast<double>(m_widthEdges[c]) - dx);
            const bool byHeight = r < kCells && !beyond(static_cast<double>(m_heightEdges[r]) - dy);
            if (!byWidth && !byHeight) {
                break;
            }
            if (byWidth) {
                for (std::uint64_t rows = m_columnRows[c] >> row << row; rows != 0;
                     rows &= rows - 1) {
                    Visit(c, static_cast<std::size_t>(std::countr_zero(rows)), item, best);
                }
            }
            if (byHeight) {
                for (std::uint64_t columns = m_rowColumns[r] >> column << column; columns != 0;
                     columns &= columns - 1) {
                    Visit(static_cast<std::size_t>(std::countr_zero(columns)), r, item, best);
                }
            }
        }
    }

    void Visit(std::size_t column, std::size_t row, const Item& item, Best& best) {
        Cell& cell = m_cells[column * kCells + row];
        if (cell.query == m_nQuery) {
            return;
        }
        cell.query = m_nQuery;
        for (const Entry& entry : cell.entries) {
            bool entered = true;
            double score = 0;
            double tie = 0;
            if (CPacker::Rate(entry.rect, item, m_rule, entered, score, tie) &&
                (best.entry == nullptr || score < best.score ||
                 (score == best.score &&
                  (tie < best.tie || (tie == best.tie && Earlier(entry, *best.entry)))))) {
                best = Best{&entry, entered, score, tie};
            }
        }
    }

    static bool Earlier(const Entry& a, const Entry& b) {
        return a.pane != b.pane ? a.pane < b.pane : a.number < b.number;
    }

    // The last cell whose lower edge is not above the length.
    static std::size_t CellOf(const std::array<float, kCells>& edges, float length) {
        const auto above = std::upper_bound(edges.begin(), edges.end(), length);
        return above == edges.begin() ? 0 : static_cast<std::size_t>(above - edges.begin() - 1);
    }

    // The cell of the rectangle, false when it is too narrow for any part.
    bool CellFor(const Rect& r, std::size_t& column, std::size_t& row) const {
        const float width = CPacker::Width(r);
        const float height = CPacker::Height(r);
        if (std::min(width, height) < m_fShortestSide) {
            return false;
        }
        column = CellOf(m_widthEdges, width);
        row = CellOf(m_heightEdges, height);
        return true;
    }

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
               float paneHeight)
        : m_grid(rule, shortestSide, paneWidth, paneHeight) {
        for (std::size_t p = 0; p < layout.panes.size(); ++p) {
            Add(layout, p);
        }
    }

    // The best free rectangle for the item among all panes, where the packer's scan of every
    // pane finds it; false when none holds it.
    bool Find(const Item& item, std::size_t& pane, std::size_t& rect, bool& asEntered) {
        std::uint32_t found = 0;
        std::uint32_t number = 0;
        if (!m_grid.Find(item, found, number, asEntered)) {
            return false;
        }
        pane = found;
        const std::vector<std::uint32_t>& numbers = m_numbers[pane];
        rect = static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), number) -
                                        numbers.begin());
        return true;
    }

    // After a part went into free rectangle rect of the pane: the packer took it out and
    // appended the pieces left. A pane the index does not know yet is added whole.
    void Placed(const Layout& layout, std::size_t pane, std::size_t rect) {
        if (pane >= m_numbers.size()) {
            Add(layout, pane);
            return;
        }
        std::vector<std::uint32_t>& numbers = m_numbers[pane];
        m_grid.Erase(static_cast<std::uint32_t>(pane), numbers[rect], m_rects[pane][rect]);
        numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(rect));
        m_rects[pane].erase(m_rects[pane].begin() + static_cast<std::ptrdiff_t>(rect));
        const std::vector<Rect>& free = layout.panes[pane].free;
        for (std::size_t r = numbers.size(); r < free.size(); ++r) {
            Append(pane, free[r]);
        }
    }

private:
    void Add(const Layout& layout, std::size_t pane) {
        m_numbers.resize(std::max(m_numbers.size(), pane + 1));
        m_rects.resize(m_numbers.size());
        for (const Rect& r : layout.panes[pane].free) {
            Append(pane, r);
        }
    }

    // A rectangle's number grows with its place in the pane's list: the list only loses
    // rectangles and gains new ones at its end.
    void Append(std::size_t pane, const Rect& r) {
        const std::uint32_t number = m_nNext++;
        m_numbers[pane].push_back(number);
        m_rects[pane].push_back(r);
        m_grid.Add(static_cast<std::uint32_t>(pane), number, r);
    }

    CFreeGrid m_grid;
    // Per pane, the numbers and rectangles of its free rectangles in the order of its list.
    std::vector<std::vector<std::uint32_t>> m_numbers;
    std::vector<std::vector<Rect>> m_rects;
    std::uint32_t m_nNext = 0;
};

bool CPacker::InsertSomewhere(Layout& layout, const Item& item, PackRule rule, bool newPane,
                              CFreeIndex* index) const {
    if (index == nullptr) {
        return InsertScanning(layout, item, rule, newPane);
    }
    std::size_t pane = 0;
    std::size_t rect = 0;
    bool asEntered = true;
    if (!index->Find(item, pane, rect, asEntered)) {
        if (!newPane) {
            return false;
        }
        layout.panes.push_back(NewPane());
        pane = layout.panes.size() - 1;
        rect = 0;
        asEntered = NewPaneAsEntered(item);
    }
    Place(layout.panes[pane], rect, item, asEntered, rule);
    index->Placed(layout, pane, rect);
    return true;
}

// The orders a packing takes the parts in, each largest first by its own measure.
enum class OrderKey { Area, LongerSide, Height, Width, Perimeter, Count };

double Key(const Item& item, OrderKey key) {
    switch (key) {
    case OrderKey::Area:
        return item.area;
    case OrderKey::LongerSide:
        return std::max(item.width, item.height) + 1e-6 * std::min(item.width, item.height);
    case OrderKey::Height:
        return item.height + 1e-6 * item.width;
    case OrderKey::Width:
        return item.width + 1e-6 * item.height;
    default:
        return static_cast<double>(item.width) + item.height;
    }
}

// Sorts the items by the key, largest first, each key scaled by a random factor within
// 1 +- noise (none for 0); equal keys keep their order.
void SortItems(std::vector<Item>& items, OrderKey key, double noise, CRandom* random) {
    std::vector<std::pair<double, std::size_t>> keyed(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        double k = Key(items[i], key);
        if (random != nullptr && noise > 0) {
            k *= 1 + noise * (2 * random->Unit() - 1);
        }
        keyed[i] = {k, i};
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const auto& entry : keyed) {
        sorted.push_back(items[entry.second]);
    }
    items = std::move(sorted);
}

// The plan in the program's model: panes numbered in their order, scraps by ascending area.
Solution ToSolution(const Layout& layout) {
    Solution solution;
    for (std::size_t p = 0; p < layout.panes.size(); ++p) {
        const auto number = static_cast<std::uint8_t>(p + 1);
        for (Placement placement : layout.panes[p].placed) {
            placement.pane = number;
            solution.placements.push_back(placement);
        }
        for (const Rect& r : layout.panes[p].free) {
            solution.scraps.push_back(Scrap{r.top, r.left, r.right, r.bottom,
                                            RectangleArea(r.top, r.left, r.right, r.bottom),
                                            number});
        }
    }
    std::stable_sort(solution.scraps.begin(), solution.scraps.end(),
                     [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
    return solution;
}

// One thread's improvements: the plan after each step that made it better.
struct Improvement {
    std::uint64_t step = 0;
    double seconds = 0;
    Solution solution;
};

// A pane of the search for one pane fewer, kept as the tree of its cuts so that parts can come
// off it and give their room back. A node is a rectangle of the cuts: free, or a part at its
// top left with the pieces right of and below it, or the hole a part left with those pieces.
struct CutNode {
    Rect rect;
    std::int32_t parent = -1;
    // The hole a part that came off left, the piece right of the part, the piece below it.
    std::array<std::int32_t, 3> child{-1, -1, -1};
    std::int16_t order = 0; // the part at the top left; 0 for none
    bool asEntered = true;
    bool verticalFirst = false;
    bool alive = true;
    bool Free() const { return alive && order == 0 && child[0] < 0 && child[1] < 0 && child[2] < 0; }
};

struct CutPane {
    std::vector<CutNode> nodes; // the whole pane first
    std::size_t parts = 0;
    std::size_t dead = 0;
};

// The search for a plan with one pane fewer: the parts on that many panes, the rest left over.
struct Goal {
    std::vector<CutPane> panes;
    std::vector<Item> leftover;
    double leftoverArea = 0;
    // Late acceptance: a change is kept when it leaves no more over than some steps ago.
    std::vector<double> history;
    std::size_t step = 0;
};

struct SharedRun {
    Clock::time_point start;
    Clock::time_point deadline;
    bool limited = false;
    std::uint64_t iterationLimit = 0;
    int lowerBound = 0;
    const std::atomic<bool>* stopRequest = nullptr;
    SearchProgress* progress = nullptr;
    // The earliest step at which some thread reached the lower bound: no thread goes past it,
    // so that the threads' plans at that step decide, whichever thread got there first.
    std::atomic<std::uint64_t> boundStep{kNoStep};
    std::atomic<bool> timeUp{false};
    std::atomic<std::uint64_t> steps{0};
    std::atomic<int> bestPanes{kMaxPanes + 1};
    std::mutex publishMutex;
};

class CFewestPanesSearch {
public:
    CFewestPanesSearch(const CuttingJob& job, std::vector<Item> items, std::size_t gridFrom)
        : m_packer(job, job.SawWidth()), m_fPaneWidth(job.MainPane().width),
          m_fPaneHeight(job.MainPane().height), m_items(std::move(items)),
          m_fThreshold(job.ScrapThreshold()), m_nGridFrom(gridFrom) {
        for (const Item& item : m_items) {
            m_byOrder.resize(std::max<std::size_t>(m_byOrder.size(),
                                                   static_cast<std::size_t>(item.order)));
            m_byOrder[static_cast<std::size_t>(item.order - 1)] = item;
            m_fShortestSide = std::min({m_fShortestSide, item.width, item.height});
        }
    }

    // The best of the greedy packings in every order and rule, packed on the threads given,
    // and of filling panes one at a time; none when every packing needs more than 255 panes.
    // The first packing always comes to its end, so that there is a plan; a stop or the time
    // limit ends the others, and the best plan packed so far is the first plan. Without one
    // the plan is the same for every count of threads.
    std::optional<Layout> Construct(SharedRun& run, unsigned threads,
                                    std::uint32_t& packings) const {
        packings = 0;
        constexpr std::size_t kRules = 4;
        constexpr std::size_t kPackings = static_cast<std::size_t>(OrderKey::Count) * kRules;
        // The best packing so far, the earliest among equals whichever thread ends first.
        std::mutex bestMutex;
        Layout best;
        Solution bestSolution;
        std::size_t bestPacking = 0;
        bool any = false;
        std::atomic<std::size_t> next{0};
        const auto pack = [&] {
            for (std::size_t k = next++; k < kPackings; k = next++) {
                if (k != 0 && Ended(run)) {
                    return;
                }
                std::vector<Item> items = m_items;
                SortItems(items, static_cast<OrderKey>(k / kRules), 0, nullptr);
                const PackRule rule{static_cast<int>(k % kRules / 2), static_cast<int>(k % 2)};
                // A packing meets about as many free rectangles as it has parts.
                Layout layout;
                std::optional<CFreeIndex> index;
                if (items.size() * items.size() >= m_nGridFrom) {
                    index.emplace(layout, rule, m_fShortestSide, m_fPaneWidth, m_fPaneHeight);
                }
                // A packing past 255 panes cannot be numbered: it goes on no further.
                bool ended = false;
                for (std::size_t i = 0; i < items.size() && !ended; ++i) {
                    ended = (k != 0 && i % kConstructCheckEvery == 0 && Ended(run)) ||
                            layout.panes.size() > kMaxPanes;
                    if (!ended) {
                        m_packer.Insert(layout, items[i], rule, index ? &*index : nullptr);
                    }
                }
                if (ended || layout.panes.size() > kMaxPanes) {
                    continue;
                }
                Solution solution = ToSolution(layout);
                const std::lock_guard lock(bestMutex);
                ++packings;
                if (!any || Better(solution, bestSolution) ||
                    (k < bestPacking && !Better(bestSolution, solution))) {
                    any = true;
                    best = std::move(layout);
                    bestSolution = std::move(solution);
                    bestPacking = k;
                }
            }
        };
        {
            SearchThreads helpers([&run] { run.timeUp = true; });
            for (unsigned t = 1; t < std::min<std::size_t>(threads, kPackings); ++t) {
                helpers.Start(pack);
            }
            pack();
            helpers.Join();
        }
        if (Ended(run)) {
            return any ? std::optional<Layout>(std::move(best)) : std::nullopt;
        }
        // Filling a pane tries every item left on it, so the tries come down on long lists.
        const double parts = static_cast<double>(m_items.size());
        const int tries = static_cast<int>(
            std::min<double>(kConstructTries, kConstructFillWork / (parts * parts / 4)));
        CRandom random(kConstructSeed);
        Layout layout;
        if (tries > 0 && FillPanes(layout, m_items, tries, random, &run) &&
            layout.panes.size() <= kMaxPanes) {
            ++packings;
            Solution solution = ToSolution(layout);
            if (!any || Better(solution, bestSolution)) {
                any = true;
                best = std::move(layout);
            }
        }
        return any ? std::optional<Layout>(std::move(best)) : std::nullopt;
    }

    // Adds new panes one at a time until every item is on one: each the fullest of a few
    // greedy fillings of an empty pane, the items in a randomised order and rule (the first
    // try by descending area), the items that do not fit left for the next pane. false when a
    // stop or the time limit of the run given ended it before every item was on a pane.
    bool FillPanes(Layout& layout, std::vector<Item> items, int tries, CRandom& random,
                   SharedRun* run = nullptr) const {
        while (!items.empty()) {
            if (run != nullptr && Ended(*run)) {
                return false;
            }
            Pane best;
            for (int t = 0; t < tries; ++t) {
                std::vector<Item> order = items;
                const auto key =
                    static_cast<OrderKey>(random.Below(static_cast<std::size_t>(OrderKey::Count)));
                SortItems(order, t == 0 ? OrderKey::Area : key, t == 0 ? 0 : 0.3 * random.Unit(),
                          &random);
                const PackRule rule{static_cast<int>(random.Below(2)),
                                    static_cast<int>(random.Below(2))};
                Layout filling;
                filling.panes.push_back(m_packer.NewPane());
                std::optional<CFreeIndex> index;
                if (order.size() * order.size() >= m_nGridFrom) {
                    index.emplace(filling, rule, m_fShortestSide, m_fPaneWidth, m_fPaneHeight);
                }
                for (const Item& item : order) {
                    m_packer.InsertSomewhere(filling, item, rule, false, index ? &*index : nullptr);
                }
                if (filling.panes[0].used > best.used) {
                    best = std::move(filling.panes[0]);
                }
            }
            std::vector<bool> taken(m_byOrder.size() + 1, false);
            for (const Placement& placement : best.placed) {
                taken[static_cast<std::size_t>(placement.order)] = true;
            }
            std::erase_if(items,
                          [&](const Item& item) { return taken[static_cast<std::size_t>(item.order)]; });
            layout.panes.push_back(std::move(best));
            if (layout.panes.size() > kMaxPanes) {
                return true;
            }
        }
        return true;
    }

    bool Better(const Solution& a, const Solution& b) const {
        return RanksBefore(a, b, m_fThreshold);
    }

    // One thread's ruin and recreate from the first plan.
    std::vector<Improvement> Improve(const Layout& first, std::uint64_t seed,
                                     SharedRun& run) const {
        CRandom random(seed);
        std::vector<Improvement> improvements;
        Layout current = first;
        double currentConcentration = current.Concentration();
        Solution best = ToSolution(first);
        std::uint64_t unpublished = 0;
        Goal goal;
        bool goalActive = false;
        for (std::uint64_t step = 1;; ++step) {
            if ((run.iterationLimit != 0 && step > run.iterationLimit) ||
                step > run.boundStep.load(std::memory_order_relaxed) || Ended(run)) {
                break;
            }
            if (++unpublished == kPublishEvery) {
                run.steps.fetch_add(unpublished, std::memory_order_relaxed);
                if (run.progress != nullptr) {
                    run.progress->searchCalls.store(run.steps.load(std::memory_order_relaxed),
                                                    std::memory_order_relaxed);
                }
                unpublished = 0;
            }
            if (!goalActive && current.panes.size() > static_cast<std::size_t>(run.lowerBound)) {
                goal = StartGoal(current, random);
                goalActive = true;
            }
            Layout candidate;
            if (goalActive && random.Unit() < kGoalShare) {
                if (!GoalStep(goal, random, candidate)) {
                    continue;
                }
                goalActive = false;
            } else {
                candidate = Recreate(current, random, run);
                if (Ended(run)) {
                    // It may have ended before every part was on a pane again.
                    break;
                }
            }
            if (candidate.panes.size() > kMaxPanes) {
                continue;
            }
            const double concentration = candidate.Concentration();
            const bool fewer = candidate.panes.size() < current.panes.size();
            if (!fewer && (candidate.panes.size() > current.panes.size() ||
                           concentration < currentConcentration)) {
                continue;
            }
            current = std::move(candidate);
            currentConcentration = concentration;
            // A plan with fewer panes, or one whose emptiest pane holds less than the goal
            // leaves over, is where the search for one pane fewer starts again.
            if (fewer || (goalActive && EmptiestUse(current) < goal.leftoverArea)) {
                goalActive = false;
            }
            if (current.panes.size() > static_cast<std::size_t>(PanesOfPlan(best))) {
                continue;
            }
            Solution solution = ToSolution(current);
            if (!Better(solution, best)) {
                continue;
            }
            best = solution;
            const double seconds = std::chrono::duration<double>(Clock::now() - run.start).count();
            const int panes = PanesOfPlan(best);
            Publish(run, panes, SignificantScraps(best, m_fThreshold), seconds);
            improvements.push_back(Improvement{step, seconds, std::move(solution)});
            if (panes <= run.lowerBound) {
                std::uint64_t earliest = run.boundStep.load();
                while (step < earliest && !run.boundStep.compare_exchange_weak(earliest, step)) {
                }
                break;
            }
        }
        run.steps.fetch_add(unpublished, std::memory_order_relaxed);
        return improvements;
    }

    static bool Ended(SharedRun& run) {
        if (run.timeUp.load(std::memory_order_relaxed)) {
            return true;
        }
        if ((run.stopRequest != nullptr && run.stopRequest->load(std::memory_order_relaxed)) ||
            (run.limited && Clock::now() >= run.deadline)) {
            run.timeUp = true;
            return true;
        }
        return false;
    }

    static void Publish(SharedRun& run, int panes, int scraps, double seconds) {
        if (run.progress == nullptr) {
            return;
        }
        const std::lock_guard lock(run.publishMutex);
        const int shown = run.progress->bestPanes.load();
        if (shown == 0 || panes < shown ||
            (panes == shown && scraps < run.progress->bestScraps.load())) {
            run.progress->bestPanes = panes;
            run.progress->bestScraps = scraps;
            run.progress->bestFoundMilliseconds = static_cast<std::int64_t>(seconds * 1000);
        }
    }

    int Significant(const Solution& solution) const {
        return SignificantScraps(solution, m_fThreshold);
    }

private:
    // Takes the parts off the emptiest pane (most often) or a random one and a few more, and
    // packs them again, in a randomised order, into what is left and new panes. A stop or the
    // time limit of the run may end it before every part is on a pane again.
    Layout Recreate(const Layout& current, CRandom& random, SharedRun& run) const {
        Layout layout = current;
        const std::size_t paneCount = layout.panes.size();
        std::vector<std::size_t> chosen;
        if (random.Unit() < 0.5) {
            std::size_t emptiest = 0;
            for (std::size_t p = 1; p < paneCount; ++p) {
                if (layout.panes[p].used < layout.panes[emptiest].used) {
                    emptiest = p;
                }
            }
            chosen.push_back(emptiest);
        } else {
            chosen.push_back(random.Below(paneCount));
        }
        const std::size_t more = std::min<std::size_t>(paneCount - 1, 1 + random.Below(3));
        while (chosen.size() < more + 1) {
            const std::size_t p = random.Below(paneCount);
            if (std::find(chosen.begin(), chosen.end(), p) == chosen.end()) {
                chosen.push_back(p);
            }
        }
        std::vector<Item> items;
        for (const std::size_t p : chosen) {
            for (const Placement& placement : layout.panes[p].placed) {
                items.push_back(m_byOrder[static_cast<std::size_t>(placement.order - 1)]);
            }
        }
        std::sort(chosen.begin(), chosen.end());
        for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
            layout.panes.erase(layout.panes.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        const auto key = static_cast<OrderKey>(random.Below(static_cast<std::size_t>(OrderKey::Count)));
        SortItems(items, key, 0.3 * random.Unit(), &random);
        const PackRule rule{static_cast<int>(random.Below(2)), static_cast<int>(random.Below(2))};
        std::size_t rects = 0;
        for (const Pane& pane : layout.panes) {
            rects += pane.free.size();
        }
        std::optional<CFreeIndex> index;
        if (items.size() * rects >= m_nGridFrom) {
            index.emplace(layout, rule, m_fShortestSide, m_fPaneWidth, m_fPaneHeight);
        }
        CFreeIndex* lookup = index ? &*index : nullptr;
        if (random.Unit() < kPaneFillShare) {
            // What fits goes into the panes left, the rest fills new panes one at a time.
            std::vector<Item> rest;
            for (const Item& item : items) {
                if (!m_packer.InsertSomewhere(layout, item, rule, false, lookup)) {
                    rest.push_back(item);
                }
            }
            FillPanes(layout, std::move(rest), kRecreateTries, random, &run);
            return layout;
        }
        for (const Item& item : items) {
            m_packer.Insert(layout, item, rule, lookup);
        }
        return layout;
    }

    // The parts off the emptiest pane are left over, and as many as fit go on the others.
    Goal StartGoal(const Layout& from, CRandom& random) const {
        Goal goal;
        std::size_t emptiest = 0;
        for (std::size_t p = 1; p < from.panes.size(); ++p) {
            if (from.panes[p].used < from.panes[emptiest].used) {
                emptiest = p;
            }
        }
        std::vector<Item> items;
        for (std::size_t p = 0; p < from.panes.size(); ++p) {
            if (p == emptiest) {
                for (const Placement& placement : from.panes[p].placed) {
                    items.push_back(ItemOf(placement.order));
                }
            } else {
                goal.panes.push_back(ToCutPane(from.panes[p], items));
            }
        }
        PutBack(goal.panes, items, goal.leftover, random);
        goal.leftoverArea = Area(goal.leftover);
        goal.history.assign(kGoalHistory, goal.leftoverArea);
        return goal;
    }

    // One step towards a plan with every part on the goal's panes: a few parts off one or two
    // panes, each with the parts cut out of its rectangle or alone, then the parts left over
    // put where they fit best. True when none is left over; the plan is then in layout.
    bool GoalStep(Goal& goal, CRandom& random, Layout& layout) const {
        const std::size_t paneCount = goal.panes.size();
        if (paneCount == 0) {
            return false;
        }
        std::vector<CutPane> panes = goal.panes;
        std::vector<Item> items = goal.leftover;
        const std::size_t ruined = std::min<std::size_t>(paneCount, random.Unit() < 0.3 ? 2 : 1);
        std::vector<std::size_t> chosen;
        while (chosen.size() < ruined) {
            const std::size_t p = random.Below(paneCount);
            if (std::find(chosen.begin(), chosen.end(), p) == chosen.end()) {
                chosen.push_back(p);
            }
        }
        std::vector<Item> leftover;
        for (const std::size_t p : chosen) {
            Ruin(panes[p], items, random);
        }
        PutBack(panes, items, leftover, random);
        if (leftover.empty()) {
            layout.panes.clear();
            for (const CutPane& pane : panes) {
                if (pane.parts > 0) {
                    layout.panes.push_back(ToPane(pane));
                }
            }
            return true;
        }
        const double area = Area(leftover);
        double& past = goal.history[goal.step++ % goal.history.size()];
        if (area <= past || area <= goal.leftoverArea) {
            goal.panes = std::move(panes);
            goal.leftover = std::move(leftover);
            goal.leftoverArea = area;
        }
        past = goal.leftoverArea;
        return false;
    }

    static double EmptiestUse(const Layout& layout) {
        double least = std::numeric_limits<double>::max();
        for (const Pane& pane : layout.panes) {
            least = std::min(least, pane.used);
        }
        return least;
    }

    const Item& ItemOf(std::int16_t order) const {
        return m_byOrder[static_cast<std::size_t>(order - 1)];
    }

    // The pane's cuts rebuilt from its parts in the order they went in, each at the top left
    // of a free rectangle; a part that is not (which no packing here makes) is left over.
    CutPane ToCutPane(const Pane& pane, std::vector<Item>& leftover) const {
        CutPane cut;
        cut.nodes.push_back(CutNode{Rect{0, 0, m_fPaneWidth, m_fPaneHeight}});
        // The nodes by their corners, in the order they were made, when a look at every node
        // for every part would rate as many as the grid is for.
        std::optional<std::unordered_map<std::uint64_t, std::vector<std::int32_t>>> corners;
        if (2 * pane.placed.size() * pane.placed.size() >= m_nGridFrom) {
            corners.emplace();
            (*corners)[CornerKey(0, 0)].push_back(0);
        }
        for (std::size_t k = 0; k < pane.placed.size(); ++k) {
            const Placement& placement = pane.placed[k];
            const Item& item = ItemOf(placement.order);
            // Named copies: the lambda below cannot capture a structured binding in clang 14.
            const PlacedSize size = PlacedSizeOf(item.width, item.height, placement.asEntered != 0);
            const float dx = size.dx;
            const float dy = size.dy;
            const auto holds = [&](std::size_t n) {
                const CutNode& node = cut.nodes[n];
                return node.Free() && node.rect.top == placement.top &&
                       node.rect.left == placement.left && dx <= CPacker::Width(node.rect) &&
                       dy <= CPacker::Height(node.rect);
            };
            // The first node that holds it: among all, or on a pane of many parts among those
            // with its corner.
            std::optional<std::size_t> at;
            if (corners) {
                for (const std::int32_t n : (*corners)[CornerKey(placement.top, placement.left)]) {
                    if (holds(static_cast<std::size_t>(n))) {
                        at = static_cast<std::size_t>(n);
                        break;
                    }
                }
            } else {
                for (std::size_t n = 0; n < cut.nodes.size() && !at; ++n) {
                    if (holds(n)) {
                        at = n;
                    }
                }
            }
            if (!at) {
                leftover.push_back(item);
                continue;
            }
            const std::size_t before = cut.nodes.size();
            PutPart(cut, static_cast<std::int32_t>(*at), item, placement.asEntered != 0,
                    k < pane.splits.size() && pane.splits[k] != 0);
            if (corners) {
                for (std::size_t n = before; n < cut.nodes.size(); ++n) {
                    (*corners)[CornerKey(cut.nodes[n].rect.top, cut.nodes[n].rect.left)].push_back(
                        static_cast<std::int32_t>(n));
                }
            }
        }
        return cut;
    }

    // The top-left corner of a rectangle as one key (-0 as 0, as the two compare equal).
    static std::uint64_t CornerKey(float top, float left) {
        return std::uint64_t{std::bit_cast<std::uint32_t>(top + 0.0f)} << 32 |
               std::bit_cast<std::uint32_t>(left + 0.0f);
    }

    // The pane as the plan has it: its parts from the top of the tree down, its free pieces.
    Pane ToPane(const CutPane& cut) const {
        Pane pane;
        std::vector<std::int32_t> stack{0};
        while (!stack.empty()) {
            const CutNode& node = cut.nodes[static_cast<std::size_t>(stack.back())];
            stack.pop_back();
            if (node.Free()) {
                pane.free.push_back(node.rect);
                continue;
            }
            if (node.order != 0) {
                pane.placed.push_back(Placement{node.rect.top, node.rect.left, node.order, 0,
                                                static_cast<std::uint8_t>(node.asEntered ? 1 : 0)});
                pane.splits.push_back(static_cast<std::uint8_t>(node.verticalFirst ? 1 : 0));
                pane.used += ItemOf(node.order).area;
            }
            for (auto it = node.child.rbegin(); it != node.child.rend(); ++it) {
                if (*it >= 0) {
                    stack.push_back(*it);
                }
            }
        }
        return pane;
    }

    void PutPart(CutPane& cut, std::int32_t at, const Item& item, bool asEntered,
                 bool verticalFirst) const {
        const Rect r = cut.nodes[static_cast<std::size_t>(at)].rect;
        const auto [dx, dy] = PlacedSizeOf(item.width, item.height, asEntered);
        Rect pieces[2];
        m_packer.Pieces(r, dx, dy, verticalFirst, pieces[0], pieces[1]);
        CutNode& node = cut.nodes[static_cast<std::size_t>(at)];
        node.order = item.order;
        node.asEntered = asEntered;
        node.verticalFirst = verticalFirst;
        for (int k = 0; k < 2; ++k) {
            const Rect& piece = pieces[k];
            if (RectangleArea(piece.top, piece.left, piece.right, piece.bottom) > 0) {
                cut.nodes[static_cast<std::size_t>(at)].child[static_cast<std::size_t>(k + 1)] =
                    static_cast<std::int32_t>(cut.nodes.size());
                CutNode child{piece};
                child.parent = at;
                cut.nodes.push_back(child);
            }
        }
        ++cut.parts;
    }

    // Takes parts off the pane: a few, the others packed again from an empty pane; or all those
    // cut out of the rectangle of a part or of one the part lies in, which is free again; or a
    // few parts alone, each leaving its hole, which merges with free pieces beside it.
    void Ruin(CutPane& cut, std::vector<Item>& items, CRandom& random) const {
        std::vector<std::int32_t> withPart;
        for (std::size_t n = 0; n < cut.nodes.size(); ++n) {
            if (cut.nodes[n].alive && cut.nodes[n].order != 0) {
                withPart.push_back(static_cast<std::int32_t>(n));
            }
        }
        if (withPart.empty()) {
            return;
        }
        if (random.Unit() < kGoalRepackShare) {
            // Some parts off, the others packed again from an empty pane in their order.
            const Pane pane = ToPane(cut);
            const std::size_t count = pane.placed.size();
            const std::size_t removed =
                1 + random.Below(std::min<std::size_t>(count, kGoalRemoveMost));
            std::vector<bool> out(count, false);
            for (std::size_t k = 0; k < removed; ++k) {
                out[random.Below(count)] = true;
            }
            std::vector<CutPane> rebuilt(1);
            rebuilt[0].nodes.push_back(CutNode{Rect{0, 0, m_fPaneWidth, m_fPaneHeight}});
            std::vector<Item> kept;
            for (std::size_t k = 0; k < count; ++k) {
                (out[k] ? items : kept).push_back(ItemOf(pane.placed[k].order));
            }
            const PackRule rule{static_cast<int>(random.Below(2)), static_cast<int>(random.Below(2))};
            Insert(rebuilt, kept, items, rule);
            cut = std::move(rebuilt[0]);
            return;
        }
        if (random.Unit() < 0.5) {
            std::int32_t at = withPart[random.Below(withPart.size())];
            while (cut.nodes[static_cast<std::size_t>(at)].parent >= 0 && random.Unit() < 0.5) {
                at = cut.nodes[static_cast<std::size_t>(at)].parent;
            }
            if (CountParts(cut, at) > kGoalRemoveMost) {
                return;
            }
            ClearBelow(cut, at, items);
            Merge(cut, cut.nodes[static_cast<std::size_t>(at)].parent);
        } else {
            const std::size_t removed =
                1 + random.Below(std::min<std::size_t>(withPart.size(), kGoalRemoveMost));
            for (std::size_t k = 0; k < removed; ++k) {
                const std::int32_t at = withPart[random.Below(withPart.size())];
                if (cut.nodes[static_cast<std::size_t>(at)].order != 0) {
                    TakeOff(cut, at, items);
                }
            }
        }
        if (cut.dead > cut.nodes.size() / 2) {
            Compact(cut);
        }
    }

    std::size_t CountParts(const CutPane& cut, std::int32_t at) const {
        const CutNode& node = cut.nodes[static_cast<std::size_t>(at)];
        std::size_t count = node.order != 0 ? 1 : 0;
        for (const std::int32_t c : node.child) {
            if (c >= 0) {
                count += CountParts(cut, c);
            }
        }
        return count;
    }

    // The node becomes free, the parts in it go to items.
    void ClearBelow(CutPane& cut, std::int32_t at, std::vector<Item>& items) const {
        CutNode& node = cut.nodes[static_cast<std::size_t>(at)];
        if (node.order != 0) {
            items.push_back(ItemOf(node.order));
            node.order = 0;
            --cut.parts;
        }
        for (std::int32_t& c : node.child) {
            if (c >= 0) {
                ClearBelow(cut, c, items);
                cut.nodes[static_cast<std::size_t>(c)].alive = false;
                ++cut.dead;
                c = -1;
            }
        }
    }

    // The part at the node comes off; its place is a free hole under the node.
    void TakeOff(CutPane& cut, std::int32_t at, std::vector<Item>& items) const {
        CutNode& node = cut.nodes[static_cast<std::size_t>(at)];
        const Item& item = ItemOf(node.order);
        items.push_back(item);
        const auto [dx, dy] = PlacedSizeOf(item.width, item.height, node.asEntered);
        const Rect hole{node.rect.top, node.rect.left,
                        static_cast<float>(static_cast<double>(node.rect.left) + dx),
                        static_cast<float>(static_cast<double>(node.rect.top) + dy)};
        node.order = 0;
        --cut.parts;
        CutNode free{hole};
        free.parent = at;
        cut.nodes[static_cast<std::size_t>(at)].child[0] = static_cast<std::int32_t>(cut.nodes.size());
        cut.nodes.push_back(free);
        Merge(cut, at);
    }

    // From the node up: a node without a part whose pieces are all free becomes free whole.
    void Merge(CutPane& cut, std::int32_t at) const {
        while (at >= 0) {
            CutNode& node = cut.nodes[static_cast<std::size_t>(at)];
            if (node.order != 0) {
                return;
            }
            for (const std::int32_t c : node.child) {
                if (c >= 0 && !cut.nodes[static_cast<std::size_t>(c)].Free()) {
                    return;
                }
            }
            for (std::int32_t& c : node.child) {
                if (c >= 0) {
                    cut.nodes[static_cast<std::size_t>(c)].alive = false;
                    ++cut.dead;
                    c = -1;
                }
            }
            at = node.parent;
        }
    }

    // The tree without its dead nodes, in the same shape.
    static void Compact(CutPane& cut) {
        std::vector<CutNode> nodes;
        std::vector<std::int32_t> index(cut.nodes.size(), -1);
        for (std::size_t n = 0; n < cut.nodes.size(); ++n) {
            if (cut.nodes[n].alive) {
                index[n] = static_cast<std::int32_t>(nodes.size());
                nodes.push_back(cut.nodes[n]);
            }
        }
        for (CutNode& node : nodes) {
            if (node.parent >= 0) {
                node.parent = index[static_cast<std::size_t>(node.parent)];
            }
            for (std::int32_t& c : node.child) {
                if (c >= 0) {
                    c = index[static_cast<std::size_t>(c)];
                }
            }
        }
        cut.nodes = std::move(nodes);
        cut.dead = 0;
    }

    // Puts the items, in a randomised order and rule, where they fit best on the panes; the
    // ones that fit nowhere go to leftover.
    void PutBack(std::vector<CutPane>& panes, std::vector<Item>& items,
                 std::vector<Item>& leftover, CRandom& random) const {
        const auto key = static_cast<OrderKey>(random.Below(static_cast<std::size_t>(OrderKey::Count)));
        SortItems(items, key, 0.3 * random.Unit(), &random);
        const PackRule rule{static_cast<int>(random.Below(2)), static_cast<int>(random.Below(2))};
        Insert(panes, items, leftover, rule);
    }

    // Puts the items in their order where the rule fits them best on the panes; the ones that
    // fit nowhere go to leftover.
    void Insert(std::vector<CutPane>& panes, const std::vector<Item>& items,
                std::vector<Item>& leftover, PackRule rule) const {
        // On long lists the free pieces are looked up in a grid (the same as the scan finds),
        // each by its pane and its node's number.
        std::size_t nodes = 0;
        for (const CutPane& pane : panes) {
            nodes += pane.nodes.size();
        }
        std::optional<CFreeGrid> grid;
        if (items.size() * nodes >= m_nGridFrom) {
            grid.emplace(rule, m_fShortestSide, m_fPaneWidth, m_fPaneHeight);
            for (std::size_t p = 0; p < panes.size(); ++p) {
                for (std::size_t n = 0; n < panes[p].nodes.size(); ++n) {
                    if (panes[p].nodes[n].Free()) {
                        grid->Add(static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(n),
                                  panes[p].nodes[n].rect);
                    }
                }
            }
        }
        for (const Item& item : items) {
            if (grid) {
                std::uint32_t p = 0;
                std::uint32_t n = 0;
                bool asEntered = true;
                if (!grid->Find(item, p, n, asEntered)) {
                    leftover.push_back(item);
                    continue;
                }
                CutPane& pane = panes[p];
                const Rect r = pane.nodes[n].rect;
                grid->Erase(p, n, r);
                const auto at = static_cast<std::int32_t>(n);
                PutPart(pane, at, item, asEntered,
                        m_packer.VerticalFirst(r, item, asEntered, rule));
                for (const std::int32_t c : pane.nodes[n].child) {
                    if (c >= 0) {
                        grid->Add(p, static_cast<std::uint32_t>(c),
                                  pane.nodes[static_cast<std::size_t>(c)].rect);
                    }
                }
                continue;
            }
            CutPane* bestPane = nullptr;
            std::int32_t bestNode = -1;
            bool bestAsEntered = true;
            double bestScore = std::numeric_limits<double>::max();
            double bestTie = std::numeric_limits<double>::max();
            for (CutPane& pane : panes) {
                for (std::size_t n = 0; n < pane.nodes.size(); ++n) {
                    if (!pane.nodes[n].Free()) {
                        continue;
                    }
                    bool asEntered = true;
                    double score = 0;
                    double tie = 0;
                    if (CPacker::Rate(pane.nodes[n].rect, item, rule, asEntered, score, tie) &&
                        (score < bestScore || (score == bestScore && tie < bestTie))) {
                        bestPane = &pane;
                        bestNode = static_cast<std::int32_t>(n);
                        bestAsEntered = asEntered;
                        bestScore = score;
                        bestTie = tie;
                    }
                }
            }
            if (bestPane == nullptr) {
                leftover.push_back(item);
                continue;
            }
            const Rect r = bestPane->nodes[static_cast<std::size_t>(bestNode)].rect;
            PutPart(*bestPane, bestNode, item, bestAsEntered,
                    m_packer.VerticalFirst(r, item, bestAsEntered, rule));
        }
    }

    static double Area(const std::vector<Item>& items) {
        double sum = 0;
        for (const Item& item : items) {
            sum += item.area;
        }
        return sum;
    }

    CPacker m_packer;
    float m_fPaneWidth;
    float m_fPaneHeight;
    std::vector<Item> m_items;
    std::vector<Item> m_byOrder;
    float m_fThreshold;
    // No part fits into a free rectangle narrower than this.
    float m_fShortestSide = std::numeric_limits<float>::max();
    // Parts times free rectangles from which a packing looks them up in a grid.
    std::size_t m_nGridFrom;
};

} // namespace

bool RanksBefore(const Solution& a, const Solution& b, float scrapThreshold) {
    const int panesA = PanesOfPlan(a);
    const int panesB = PanesOfPlan(b);
    if (panesA != panesB) {
        return panesA < panesB;
    }
    const int significantA = SignificantScraps(a, scrapThreshold);
    const int significantB = SignificantScraps(b, scrapThreshold);
    if (significantA != significantB) {
        return significantA < significantB;
    }
    // As a new plan is ranked among the kept ones: index by index from the last of b's scraps.
    if (b.scraps.empty()) {
        return false;
    }
    for (std::size_t j = b.scraps.size(); j-- > 0;) {
        if (j >= a.scraps.size()) {
            return true;
        }
        if (a.scraps[j].area != b.scraps[j].area) {
            return a.scraps[j].area > b.scraps[j].area;
        }
    }
    return false;
}

OptimizerResult OptimizeFewestPanes(const CuttingJob& job, OptimizerState& state,
                                    SolutionList& solutions,
                                    const OptimizerParameters& parameters) {
    OptimizerResult result;
    SharedRun run;
    run.start = Clock::now();
    run.limited = CappedTimeLimit(parameters.timeLimit) > 0;
    if (run.limited) {
        run.deadline = TimeLimitDeadline(run.start, parameters.timeLimit);
    }
    run.iterationLimit = parameters.iterationLimit;
    run.stopRequest = parameters.stopRequest;
    run.progress = parameters.progress;

    // The parts by descending area and the scrap threshold, as for the exact search.
    Optimizer(job, state, solutions, parameters).SortPartsByArea();
    std::vector<Item> items;
    items.reserve(state.allParts.size());
    for (const Part& part : state.allParts) {
        items.push_back(Item{part.order, part.width, part.height, part.rotationAllowed != 0,
                             static_cast<double>(part.width) * part.height});
    }
    const PaneLowerBounds bounds = ComputeLowerBounds(state.allParts, job.MainPane().width,
                                                      job.MainPane().height, job.SawWidth());
    run.lowerBound = bounds.best;
    result.lowerBound = bounds.best;
    if (run.progress != nullptr) {
        run.progress->stage = 1;
        run.progress->stageCount = 1;
        run.progress->bestPanes = 0;
        run.progress->lowerBound = bounds.best;
    }

    const CFewestPanesSearch search(job, std::move(items), parameters.freeGridFrom);
    const std::optional<Layout> constructed =
        search.Construct(run, std::max(1u, parameters.threads), result.firstPlanPackings);
    if (!constructed) {
        // No packing of the first plan stays within the panes a plan can number.
        ClearSolutions(solutions);
        state.solutionCount = 0;
        result.outcome = OptimizerOutcome::TooManyPanes;
        return result;
    }
    const Layout& first = *constructed;
    Solution best = ToSolution(first);
    double bestSeconds = std::chrono::duration<double>(Clock::now() - run.start).count();
    CFewestPanesSearch::Publish(run, PanesOfPlan(best), search.Significant(best), bestSeconds);

    // A stop or the time limit during the first plan leaves it as the result.
    if (PanesOfPlan(best) > bounds.best && !CFewestPanesSearch::Ended(run)) {
        // The exact search's plan, when it ends within its budget (see kExactNodeBudget).
        std::atomic<bool> exactStop{false};
        std::optional<Solution> exactPlan;
        double exactSeconds = 0;
        // A failure of the exact search ends the improvement steps too: the run throws it.
        SearchThreads exact([&] {
            exactStop = true;
            run.timeUp = true;
        });
        exact.Start([&] {
            OptimizerState exactState = state;
            SolutionList plans;
            OptimizerParameters exactParameters;
            exactParameters.stopRequest = &exactStop;
            exactParameters.nodeLimit = kExactNodeBudget;
            Optimizer optimizer(job, exactState, plans, exactParameters);
            optimizer.SortPartsByArea();
            if (optimizer.RunOptimizer() == OptimizerOutcome::Completed && !plans.empty()) {
                exactSeconds = std::chrono::duration<double>(Clock::now() - run.start).count();
                CFewestPanesSearch::Publish(run, PanesOfPlan(plans.front()),
                                            search.Significant(plans.front()), exactSeconds);
                exactPlan = std::move(plans.front());
            }
        });

        const unsigned threads = std::max(1u, parameters.threads);
        std::vector<std::vector<Improvement>> found(threads);
        {
            SearchThreads workers([&run] { run.timeUp = true; });
            for (unsigned t = 1; t < threads; ++t) {
                workers.Start([&, t] {
                    found[t] = search.Improve(first, parameters.seed * 1000003u + t, run);
                });
            }
            found[0] = search.Improve(first, parameters.seed * 1000003u, run);
            workers.Join();
        }
        // Each thread's best up to the step at which the first reached the bound; the best of
        // them, the lowest thread first among equals.
        const std::uint64_t lastStep = run.boundStep.load();
        for (const std::vector<Improvement>& list : found) {
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                if (it->step <= lastStep) {
                    if (search.Better(it->solution, best)) {
                        best = it->solution;
                        bestSeconds = it->seconds;
                    }
                    break;
                }
            }
        }
        // A plan at the bound ends the run at once. A time limit or a stop ends the exact
        // search too; with a budget of steps alone it runs to its end, so that the result is
        // the same on every run.
        const bool atBound = PanesOfPlan(best) <= bounds.best;
        if (atBound || run.limited ||
            (run.stopRequest != nullptr && run.stopRequest->load())) {
            exactStop = true;
        }
        exact.Join();
        if (!atBound && exactPlan && search.Better(*exactPlan, best)) {
            best = std::move(*exactPlan);
            bestSeconds = exactSeconds;
        }
    }
    result.iterations = run.steps.load();
    result.secondsToBest = bestSeconds;
    result.provenOptimal = PanesOfPlan(best) <= bounds.best;

    state.bestPaneCount = static_cast<std::uint8_t>(PanesOfPlan(best));
    state.bestScrapCount = static_cast<std::int16_t>(search.Significant(best));
    state.solutionCount = 1;
    ClearSolutions(solutions);
    solutions.push_back(std::move(best));
    result.outcome = OptimizerOutcome::Completed;
    return result;
}

} // namespace lumisect
