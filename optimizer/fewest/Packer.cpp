/*
 * Sorts items, finds the best rated free rectangle for an item and turns a layout into a solution.
 * CFreeGrid groups free rectangles by width and height, so a search can stop once the remaining
 * groups cannot beat its best find. CFreeIndex keeps such a grid in step with a layout's free
 * lists and translates the grid's lasting numbers into list positions. For that, InsertSomewhere
 * has to call Find, then Place, then Placed, and a layout with an index must not be changed in
 * another way. PackingJob prepares the items and the shortest side that the grid relies on.
 */
#include "optimizer/fewest/Packer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace lumisect::fewest {
namespace {

// The other side times 1e-6 only settles ties: by the longer side, 500 by 300 gives 500.0003 and
// goes ahead of 500 by 200 with 500.0002. The remaining key is the sum of both sides.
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

} // namespace

bool CPacker::InsertSomewhere(Layout& layout, const Item& item, PackRule rule, bool newPane,
                              CFreeIndex* index) const {
    if (index == nullptr) {
        return InsertScanning(layout, item, rule, newPane);
    }
    std::size_t pane = 0;
    std::size_t rect = 0;
    bool asEntered = true;
    if (!index->Find(item, pane, rect, asEntered)) {
        // Without leave to open a pane, the layout and the index stay as they were.
        if (!newPane) {
            return false;
        }
        layout.panes.push_back(NewPane());
        pane = layout.panes.size() - 1;
        rect = 0;
        asEntered = NewPaneAsEntered(item);
    }
    Place(layout.panes[pane], rect, item, asEntered, rule);
    // Comes after Place, because it reads the new pieces from the pane's free list. A pane opened
    // just now is still unknown to the index, and Placed then adds it whole.
    index->Placed(layout, pane, rect);
    return true;
}

CFreeGrid::CFreeGrid(PackRule rule, float shortestSide, float paneWidth, float paneHeight)
    : m_rule(rule), m_fShortestSide(shortestSide), m_cells(kCells * kCells) {
    // Finer steps for the short sides that most free rectangles have: each step about
    // 9 % longer than the one before.
    for (std::size_t k = 0; k < kCells; ++k) {
        // The share is 0 for k = 0, 1/255 for 8 and 3/255 for 16, so on a side of 2550 these edges
        // lie at 0, 10 and 30. An edge is the least length in its cell, which lets FindTurned use
        // it as a bound.
        const double share = (std::exp2(static_cast<double>(k) / 8) - 1) / 255;
        m_widthEdges[k] = static_cast<float>(paneWidth * share);
        m_heightEdges[k] = static_cast<float>(paneHeight * share);
    }
}

bool CFreeGrid::Find(const Item& item, std::uint32_t& pane, std::uint32_t& number,
                     bool& asEntered) {
    // A new number makes every cell count as not visited without touching them. Both turns share
    // it: Rate picks the turn itself, so a cell seen for one turn need not be rated again for the
    // other.
    ++m_nQuery;
    Best best;
    FindTurned(item, item.width, item.height, best);
    // For a square the second pass would only meet the same cells. The best find of the first pass
    // is carried over and shortens the second.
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

void CFreeGrid::Add(std::uint32_t pane, std::uint32_t number, const Rect& r) {
    std::size_t column = 0;
    std::size_t row = 0;
    if (CellFor(r, column, row)) {
        m_cells[column * kCells + row].entries.push_back(Entry{pane, number, r});
        // One bit for each cell that has entries, kept by column and by row, so a search steps
        // over empty cells without opening them.
        m_columnRows[column] |= std::uint64_t{1} << row;
        m_rowColumns[row] |= std::uint64_t{1} << column;
    }
}

// The rectangle must be the one given to Add, since its size leads to the cell; one too narrow for
// the grid was never added and is skipped here too. The last entry fills the gap, so positions in
// a cell mean nothing and Earlier settles ties by number.
void CFreeGrid::Erase(std::uint32_t pane, std::uint32_t number, const Rect& r) {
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

// Cells before the item's own column or row hold only rectangles too small for it. Its own cell
// may hold some as well, and Rate sorts those out.
void CFreeGrid::FindTurned(const Item& item, float dx, float dy, Best& best) {
    const std::size_t column = CellOf(m_widthEdges, dx);
    const std::size_t row = CellOf(m_heightEdges, dy);
    // Strictly greater, so cells that could still equal the best score are visited and the tie
    // rules can decide.
    const auto beyond = [&](double bound) { return best.entry != nullptr && bound > best.score; };
    if (m_rule.fit == FitRule::SmallestLeftoverArea) {
        for (std::size_t c = column; c < kCells; ++c) {
            const double width = m_widthEdges[c];
            // The least area in this column and those after it. For an item of 60000 and a best
            // score of 10000, edges 400 and 200 leave at least 20000, so the search ends.
            if (beyond(width * m_heightEdges[row] - item.area)) {
                break;
            }
            // The two shifts clear the rows below the item's, and rows &= rows - 1 drops the
            // lowest bit left: from rows 1, 2 and 4 with row 2 the loop visits 2 and 4.
            for (std::uint64_t rows = m_columnRows[c] >> row << row; rows != 0; rows &= rows - 1) {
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
        // Edges only rise and the best score only falls, so a direction that is beyond it once
        // stays so, while the other goes on alone. In the item's own column the edge may lie below
        // dx; the bound is then negative.
        const bool byWidth = c < kCells && !beyond(static_cast<double>(m_widthEdges[c]) - dx);
        const bool byHeight = r < kCells && !beyond(static_cast<double>(m_heightEdges[r]) - dy);
        if (!byWidth && !byHeight) {
            break;
        }
        if (byWidth) {
            for (std::uint64_t rows = m_columnRows[c] >> row << row; rows != 0; rows &= rows - 1) {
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

void CFreeGrid::Visit(std::size_t column, std::size_t row, const Item& item, Best& best) {
    Cell& cell = m_cells[column * kCells + row];
    // A column and a row cross in one cell, and the second turn can come by again, so a cell is
    // rated once in a search.
    if (cell.query == m_nQuery) {
        return;
    }
    cell.query = m_nQuery;
    for (const Entry& entry : cell.entries) {
        bool entered = true;
        double score = 0;
        double tie = 0;
        // Score, then tie, then Earlier give one winner whatever order the cells are visited in.
        if (CPacker::Rate(entry.rect, item, m_rule, entered, score, tie) &&
            (best.entry == nullptr || score < best.score ||
             (score == best.score &&
              (tie < best.tie || (tie == best.tie && Earlier(entry, *best.entry)))))) {
            best = Best{&entry, entered, score, tie};
        }
    }
}

bool CFreeGrid::Earlier(const Entry& a, const Entry& b) {
    return a.pane != b.pane ? a.pane < b.pane : a.number < b.number;
}

// The last edge not above the length: with edges 0, 10 and 30 a length of 9 falls in cell 0, and
// 10 in cell 1. Lengths past the last edge go to the last cell.
std::size_t CFreeGrid::CellOf(const std::array<float, kCells>& edges, float length) {
    const auto above = std::upper_bound(edges.begin(), edges.end(), length);
    return above == edges.begin() ? 0 : static_cast<std::size_t>(above - edges.begin() - 1);
}

bool CFreeGrid::CellFor(const Rect& r, std::size_t& column, std::size_t& row) const {
    const float width = CPacker::Width(r);
    const float height = CPacker::Height(r);
    // No item of the job fits a rectangle narrower than the shortest side, so leaving it out
    // changes no result.
    if (std::min(width, height) < m_fShortestSide) {
        return false;
    }
    column = CellOf(m_widthEdges, width);
    row = CellOf(m_heightEdges, height);
    return true;
}

CFreeIndex::CFreeIndex(const Layout& layout, PackRule rule, float shortestSide, float paneWidth,
                       float paneHeight)
    : m_grid(rule, shortestSide, paneWidth, paneHeight) {
    for (std::size_t p = 0; p < layout.panes.size(); ++p) {
        Add(layout, p);
    }
}

bool CFreeIndex::Find(const Item& item, std::size_t& pane, std::size_t& rect, bool& asEntered) {
    std::uint32_t found = 0;
    std::uint32_t number = 0;
    if (!m_grid.Find(item, found, number, asEntered)) {
        return false;
    }
    pane = found;
    const std::vector<std::uint32_t>& numbers = m_numbers[pane];
    // A pane's numbers rise along its list, as Append hands them out in order and erasing keeps
    // that order, so a binary search gives the position: 7 in 3, 7, 9 is at 1.
    rect = static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), number) -
                                    numbers.begin());
    return true;
}

void CFreeIndex::Placed(const Layout& layout, std::size_t pane, std::size_t rect) {
    if (pane >= m_numbers.size()) {
        Add(layout, pane);
        return;
    }
    std::vector<std::uint32_t>& numbers = m_numbers[pane];
    // The rectangle comes from the index's own copy, because Place has already changed the
    // layout's list.
    m_grid.Erase(static_cast<std::uint32_t>(pane), numbers[rect], m_rects[pane][rect]);
    numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(rect));
    m_rects[pane].erase(m_rects[pane].begin() + static_cast<std::ptrdiff_t>(rect));
    const std::vector<Rect>& free = layout.panes[pane].free;
    // Relies on Place closing the gap in the free list and adding the new pieces at its end. With
    // four free and one used, three numbers remain; if the list now has five, positions 3 and 4
    // are new.
    for (std::size_t r = numbers.size(); r < free.size(); ++r) {
        Append(pane, free[r]);
    }
}

void CFreeIndex::Add(const Layout& layout, std::size_t pane) {
    m_numbers.resize(std::max(m_numbers.size(), pane + 1));
    m_rects.resize(m_numbers.size());
    for (const Rect& r : layout.panes[pane].free) {
        Append(pane, r);
    }
}

void CFreeIndex::Append(std::size_t pane, const Rect& r) {
    const std::uint32_t number = m_nNext++;
    m_numbers[pane].push_back(number);
    m_rects[pane].push_back(r);
    m_grid.Add(static_cast<std::uint32_t>(pane), number, r);
}

void SortItems(std::vector<Item>& items, OrderKey key, double noise, CRandom* random) {
    std::vector<std::pair<double, std::size_t>> keyed(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each key is drawn once before sorting, since a comparison that drew anew each time would
        // give no consistent order. With noise 0.3 a draw of 0 scales the key by 0.7, and a draw
        // of 0.5 leaves it.
        double k = Key(items[i], key);
        if (random != nullptr && noise > 0) {
            k *= 1 + noise * (2 * random->Unit() - 1);
        }
        keyed[i] = {k, i};
    }
    // Largest first; equal keys keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const auto& entry : keyed) {
        sorted.push_back(items[entry.second]);
    }
    items = std::move(sorted);
}

Solution ToSolution(const Layout& layout) {
    Solution solution;
    for (std::size_t p = 0; p < layout.panes.size(); ++p) {
        const auto number = static_cast<std::uint8_t>(p + 1);
        // Taken by value, so the pane number goes into the solution and the layout stays
        // unchanged. Numbers start at 1.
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
    // Smallest scrap first; equal areas stay in pane order.
    std::stable_sort(solution.scraps.begin(), solution.scraps.end(),
                     [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
    return solution;
}

PackingJob::PackingJob(const CuttingJob& job, std::vector<Item> parts, std::size_t gridFromLooks)
    : packer(job, job.SawWidth()), paneWidth(job.MainPane().width),
      paneHeight(job.MainPane().height), items(std::move(parts)), threshold(job.ScrapThreshold()),
      gridFrom(gridFromLooks) {
    // Goes over items, as parts has been moved from. An order is one more than its place in
    // byOrder, so orders start at 1; with orders 1 and 3 the list has three places and the middle
    // one keeps a default item.
    for (const Item& item : items) {
        byOrder.resize(std::max<std::size_t>(byOrder.size(), static_cast<std::size_t>(item.order)));
        byOrder[static_cast<std::size_t>(item.order - 1)] = item;
        shortestSide = std::min({shortestSide, item.width, item.height});
    }
}

} // namespace lumisect::fewest
