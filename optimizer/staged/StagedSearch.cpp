#include "optimizer/staged/StagedSearch.h"

#include "optimizer/SearchThreads.h"
#include "optimizer/fewest/LeastCost.h"
#include "optimizer/fewest/SharedRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace lumisect::staged {
namespace {

using fewest::Clock;
using fewest::Ended;
using fewest::SharedRun;

// The widest beam a run without a time limit or an iteration limit goes to.
constexpr std::size_t kUnlimitedWidthCap = std::size_t{1} << 9;
// The widest beam of any run.
constexpr std::size_t kWidthCap = std::size_t{1} << 16;
// The guides' powers of the area placed (see CStagedSearch::SetGuide).
constexpr double kGuidePowers[] = {2, 3};
// The share of a key that the rounds beyond the widest beam shake it by.
constexpr double kNoise = 0.1;
// The rounds beyond the widest beam take it, half of it and a quarter in turn.
constexpr std::uint64_t kShakenWidths = 3;
// The share of a thread's part of the memory limit that the partial plans of its round may
// take; the rest is for the beam's candidates, the stacks' places and the plans.
constexpr double kRoundShare = 0.8;

// One kind of sheet as a search direction sees it: its usable area with the strips side by
// side along x, the cuts of stage 1 running along y.
struct Sheet {
    float width = 0;
    float height = 0;
    double cost = 0;
    double perArea = 0; // cost per usable area
    int quantity = kUnlimited;
    std::vector<Flaw> flaws; // in the usable area's coordinates, this direction's axes
};

// A part as a search direction sees it: along x and y as entered ([0]) and turned ([1]).
struct FramePart {
    std::int16_t order = 0;
    float dx[2] = {0, 0};
    float dy[2] = {0, 0};
    bool turns = false;
    double area = 0;
};

// The rules as the search keeps them.
struct Rules {
    int stages = 3;    // 2 or 3
    bool trim = false; // a trimming cut after the last stage
    float saw = 0;
    float stripMin = 0;
    float stripMax = 0; // 0 for none
    float minDistance = 0;
    float minWaste = 0;
    float wasteMin = 0; // the least waste there is: minWaste, or the clearance
    float clear = 0;    // how far past a flaw's edge a part starts
    bool inOrder = false;
};

// A partial plan: its frontier (the current sheet, strip, row and where the row's pieces end)
// and the move that made it (the part placed, where, and which way round).
struct Node {
    double sheetsCost = 0; // the sheets closed behind the current one
    double placed = 0;     // the area of the parts placed
    double key = 0;        // what the beam ranks by: less first
    std::int32_t parent = -1;
    std::int16_t part = -1;  // index into the parts, -1 for the start
    std::int16_t group = -1; // the stack the part came from
    std::int16_t sheet = -1; // from 0; -1 before the first
    std::uint16_t kind = 0;
    float stripX = 0;
    float stripW = 0;
    float rowY = 0;
    float rowH = 0;
    float rowEnd = 0; // where the last piece of the row ends along x
    float x = 0;
    float y = 0;
    std::uint8_t asEntered = 1;
    std::uint8_t stripTight = 0; // a closed row of the strip reaches its right edge
    std::uint8_t rowTight = 0;   // a piece of the row is exactly as high as the row
    std::uint8_t rowFixed = 0;   // a part of the row lies at its piece's bottom: no growing
};

// The rank of two candidates: the key, then the order they were made in.
struct Candidate {
    Node node;
    std::uint64_t seq = 0;
};
struct CandidateWorse {
    bool operator()(const Candidate& a, const Candidate& b) const {
        if (a.node.key != b.node.key) {
            return a.node.key < b.node.key;
        }
        return a.seq < b.seq;
    }
};

// The job as one direction of the first cut sees it.
struct Frame {
    bool transposed = false; // the first cut horizontal: x and y swapped
    std::vector<Sheet> kinds;
    std::vector<std::uint16_t> sheetKinds; // the kinds of the sheets in order (stock in order)
    std::vector<FramePart> parts;
    std::vector<std::vector<std::int16_t>> groups; // the stacks, each in its order
    std::vector<std::int16_t> unplaceable;         // parts no sheet of any kind holds
};

// A complete plan of one round: the moves from the first part to the last.
struct RoundPlan {
    bool any = false;
    double placed = 0;
    double cost = 0;
    std::vector<Node> moves;
};

bool IsWhole(float value) {
    return std::isfinite(value) && std::floor(value) == value;
}

class CStagedSearch {
public:
    CStagedSearch(const CuttingJob& job, const Frame& frame, const Rules& rules)
        : m_job(job), m_frame(frame), m_rules(rules) {
        m_groupCount = frame.groups.size();
        m_kindCount = frame.kinds.size();
        m_trackKinds =
            !rules.inOrder && std::any_of(frame.kinds.begin(), frame.kinds.end(),
                                          [](const Sheet& s) { return s.quantity != kUnlimited; });
        for (const FramePart& part : frame.parts) {
            m_partArea += part.area;
        }
        std::size_t count = 0;
        for (const auto& group : frame.groups) {
            count += group.size();
        }
        m_placeable = count;
        m_perArea = std::numeric_limits<double>::max();
        for (const Sheet& sheet : frame.kinds) {
            m_perArea = std::min(m_perArea, sheet.perArea);
        }
    }

    std::size_t Placeable() const { return m_placeable; }
    // How the beam ranks partial plans: by their waste (the cost behind the frontier less
    // the parts' area at the least cost per area) over the area placed to this power; the
    // plans of a level have as many parts, so at 2 it is the waste per area placed and per
    // mean area of the parts placed, which puts large parts first, and at 3 more so. A noise
    // above 0 shakes the ranks by up to half that share either way.
    void SetGuide(double power, double noise, std::uint64_t seed) {
        m_power = power;
        m_noise = noise;
        m_noiseSeed = seed;
    }

    // One round of the beam search of this width; false when the run ended before it did.
    // `pruned` says whether the beam ever left a plan out.
    bool Round(std::size_t width, SharedRun* run, RoundPlan& out, bool& pruned) {
        pruned = false;
        const std::size_t levels = m_placeable + 1;
        m_levels.resize(levels);
        for (auto& level : m_levels) {
            level.clear();
        }
        m_levels[0].push_back(Node{});
        m_pos.assign(m_groupCount, 0);
        m_used.assign(m_trackKinds ? m_kindCount : 0, 0);
        RoundPlan best;
        // The best partial plan that could go no further (the stock ran out).
        int stuckLevel = -1;
        std::size_t stuckIndex = 0;
        double stuckPlaced = -1;
        double stuckCost = 0;
        for (std::size_t d = 0; d + 1 < levels; ++d) {
            if (run != nullptr && Ended(*run)) {
                return false;
            }
            m_heap.clear();
            m_seq = 0;
            m_level = d;
            const std::vector<Node>& level = m_levels[d];
            for (std::size_t i = 0; i < level.size(); ++i) {
                const std::size_t made =
                    Expand(level[i], static_cast<std::int32_t>(i), &m_pos[i * m_groupCount],
                           m_trackKinds ? &m_used[i * m_kindCount] : nullptr, width, pruned);
                if (made == 0) {
                    const double cost = FinalCost(level[i]);
                    if (level[i].placed > stuckPlaced ||
                        (level[i].placed == stuckPlaced && cost < stuckCost)) {
                        stuckLevel = static_cast<int>(d);
                        stuckIndex = i;
                        stuckPlaced = level[i].placed;
                        stuckCost = cost;
                    }
                }
            }
            if (m_heap.empty()) {
                break;
            }
            std::sort_heap(m_heap.begin(), m_heap.end(), CandidateWorse{});
            std::vector<Node>& next = m_levels[d + 1];
            m_nextPos.resize(std::min(width, m_heap.size()) * m_groupCount);
            m_nextUsed.resize(m_trackKinds ? std::min(width, m_heap.size()) * m_kindCount : 0);
            std::size_t tableSize = 16;
            while (tableSize < 2 * m_heap.size()) {
                tableSize *= 2;
            }
            m_seen.assign(tableSize, 0);
            for (std::size_t c = 0; c < m_heap.size() && next.size() < width; ++c) {
                const Node& node = m_heap[c].node;
                const std::size_t k = next.size();
                const auto parent = static_cast<std::size_t>(node.parent);
                std::uint16_t* pos = &m_nextPos[k * m_groupCount];
                std::copy_n(&m_pos[parent * m_groupCount], m_groupCount, pos);
                ++pos[static_cast<std::size_t>(node.group)];
                if (m_trackKinds) {
                    std::copy_n(&m_used[parent * m_kindCount], m_kindCount,
                                &m_nextUsed[k * m_kindCount]);
                    const Node& from = m_levels[d][parent];
                    if (node.sheet != from.sheet) {
                        ++m_nextUsed[k * m_kindCount + node.kind];
                    }
                }
                // The same parts placed up to the same frontier another way: the worse copy
                // goes.
                if (!FirstSeen(
                        Hash(node, pos, m_trackKinds ? &m_nextUsed[k * m_kindCount] : nullptr))) {
                    continue;
                }
                next.push_back(node);
            }
            std::swap(m_pos, m_nextPos);
            std::swap(m_used, m_nextUsed);
        }
        // The complete plans are on the last level; else the best that went no further.
        const std::vector<Node>& last = m_levels[levels - 1];
        int level = -1;
        std::size_t index = 0;
        double cost = 0;
        for (std::size_t i = 0; i < last.size(); ++i) {
            const double c = FinalCost(last[i]);
            if (level < 0 || c < cost) {
                level = static_cast<int>(levels - 1);
                index = i;
                cost = c;
            }
        }
        if (level < 0) {
            level = stuckLevel;
            index = stuckIndex;
            cost = stuckCost;
        }
        if (level < 0) {
            out = RoundPlan{};
            return true;
        }
        best.any = true;
        best.cost = cost;
        best.placed = m_levels[static_cast<std::size_t>(level)][index].placed;
        best.moves.resize(static_cast<std::size_t>(level));
        for (int l = level; l > 0; --l) {
            const Node& node = m_levels[static_cast<std::size_t>(l)][index];
            best.moves[static_cast<std::size_t>(l - 1)] = node;
            index = static_cast<std::size_t>(node.parent);
        }
        out = std::move(best);
        return true;
    }

    // What a complete (or stuck) plan costs: the sheets closed, and the current one whole, or
    // when the stock is cut in order without its residual.
    double FinalCost(const Node& node) const {
        if (node.sheet < 0) {
            return 0;
        }
        const Sheet& sheet = m_frame.kinds[node.kind];
        double cost = node.sheetsCost + sheet.cost;
        if (m_rules.inOrder) {
            const double end = static_cast<double>(node.stripX) + node.stripW;
            const double residual = static_cast<double>(sheet.width) - end - m_rules.saw;
            const StockKind& stock = m_job.Stock()[node.kind];
            const double whole = static_cast<double>(stock.width) * stock.height;
            if (residual > 0 && residual >= m_rules.stripMin && whole > 0) {
                cost -= sheet.cost * residual * sheet.height / whole;
            }
        }
        return cost;
    }

private:
    // A digest of a partial plan: its frontier and how far each stack and kind has come.
    std::uint64_t Hash(const Node& n, const std::uint16_t* pos, const int* used) const {
        std::uint64_t h = 1469598103934665603ull;
        const auto mix = [&h](std::uint64_t v) {
            h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
            h *= 1099511628211ull;
        };
        const auto bits = [](float f) {
            std::uint32_t b = 0;
            std::memcpy(&b, &f, sizeof b);
            return b;
        };
        mix(static_cast<std::uint64_t>(static_cast<std::uint16_t>(n.sheet)) << 16 | n.kind);
        mix(static_cast<std::uint64_t>(bits(n.stripX)) << 32 | bits(n.stripW));
        mix(static_cast<std::uint64_t>(bits(n.rowY)) << 32 | bits(n.rowH));
        const auto flags = static_cast<std::uint64_t>((n.rowFixed << 2) | (n.stripTight << 1) |
                                                      n.rowTight);
        mix(static_cast<std::uint64_t>(bits(n.rowEnd)) << 8 | flags);
        for (std::size_t g = 0; g < m_groupCount; ++g) {
            mix(pos[g]);
        }
        for (std::size_t k = 0; used != nullptr && k < m_kindCount; ++k) {
            mix(static_cast<std::uint64_t>(used[k]));
        }
        return h | 1;
    }

    // Whether the digest is new on this level; it is kept.
    bool FirstSeen(std::uint64_t h) {
        const std::size_t mask = m_seen.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
            if (m_seen[i] == h) {
                return false;
            }
            if (m_seen[i] == 0) {
                m_seen[i] = h;
                return true;
            }
        }
    }

    // Whether a part at x, y of this size touches a flaw of the sheet; the flaw's right or
    // bottom edge beyond it in `edge`.
    const Flaw* Touching(const Sheet& sheet, float x, float y, float dx, float dy) const {
        for (const Flaw& f : sheet.flaws) {
            if (x <= f.right && f.left <= x + dx && y <= f.bottom && f.top <= y + dy) {
                return &f;
            }
        }
        return nullptr;
    }

    // The first x from x0 on (PushX) or y from y0 on (PushY) where the part touches no flaw; a
    // part moved off x0 leaves a waste of at least the least waste before it. Beyond `limit`
    // when there is none.
    float PushX(const Sheet& sheet, float x0, float y, float dx, float dy, float limit) const {
        return Push(sheet, true, x0, y, dx, dy, limit);
    }
    float PushY(const Sheet& sheet, float x, float y0, float dx, float dy, float limit) const {
        return Push(sheet, false, x, y0, dx, dy, limit);
    }

    float Push(const Sheet& sheet, bool alongX, float x, float y, float dx, float dy,
               float limit) const {
        float& p = alongX ? x : y;
        const float p0 = p;
        const float extent = alongX ? dx : dy;
        while (p + extent <= limit) {
            if (p > p0 && p < p0 + m_rules.wasteMin + m_rules.saw) {
                p = p0 + m_rules.wasteMin + m_rules.saw;
                continue;
            }
            const Flaw* f = Touching(sheet, x, y, dx, dy);
            if (f == nullptr) {
                return p;
            }
            p = std::max(p, (alongX ? f->right : f->bottom) + m_rules.clear);
        }
        return p;
    }

    // Whether a gap left between a piece and its parent's far edge can stay: none, or a waste
    // of at least the least waste beyond the saw, whose other side is long enough.
    bool GapOk(float gap, float across) const {
        return gap == 0 || (gap >= m_rules.saw + m_rules.wasteMin && across >= m_rules.minWaste);
    }

    // Whether the current strip may become newW wide: within the sheet and the strip's
    // limit, leaving a gap that can stay, its closed rows keeping the rules.
    bool CanWiden(const Node& s, const Sheet& sheet, float newW, bool tight) const {
        if (newW == s.stripW) {
            return true;
        }
        if (m_rules.stripMax > 0 && newW > m_rules.stripMax) {
            return false;
        }
        const float end = s.stripX + newW;
        if (end > sheet.width || !GapOk(sheet.width - end, sheet.height)) {
            return false;
        }
        if (tight) {
            // A closed row that reached the edge gets a waste as wide as the widening.
            if (m_rules.stages == 2 && !m_rules.trim) {
                return false;
            }
            if (newW - s.stripW < m_rules.saw + m_rules.wasteMin) {
                return false;
            }
        }
        return true;
    }

    // The height of a new row of a part dy high from y: at least the distance between cuts,
    // the bottom gap one that can stay. Below 0 when there is none.
    float RowHeight(const Sheet& sheet, float y, float dy, float stripW) const {
        float h = dy;
        if (m_rules.stages == 2 || !m_rules.trim) {
            if (dy < m_rules.minDistance) {
                return -1;
            }
        } else if (h < m_rules.minDistance) {
            h = m_rules.minDistance;
            if (h - dy < m_rules.saw + m_rules.wasteMin) {
                h = dy + m_rules.saw + m_rules.wasteMin;
            }
        }
        if (y + h > sheet.height) {
            return -1;
        }
        if (!GapOk(sheet.height - (y + h), stripW)) {
            if (m_rules.stages == 2 || !m_rules.trim) {
                return -1;
            }
            h = sheet.height - y;
            if (h - dy < m_rules.saw + m_rules.wasteMin) {
                return -1;
            }
        }
        return h;
    }

    // Whether a piece of the part ending at xe leaves its row a right gap that can stay,
    // widening the strip when it must; the strip's new width in `newW`.
    bool FitWidth(const Node& s, const Sheet& sheet, float xe, float rowH, bool tight,
                  float& newW) const {
        newW = s.stripW;
        const float end = s.stripX + s.stripW;
        if (xe > end) {
            newW = xe - s.stripX;
            return CanWiden(s, sheet, newW, tight);
        }
        const float gap = end - xe;
        if (gap == 0) {
            return true;
        }
        if (m_rules.stages == 2 && !m_rules.trim) {
            return false;
        }
        if (GapOk(gap, rowH)) {
            return true;
        }
        newW = xe + m_rules.saw + m_rules.wasteMin - s.stripX;
        return rowH >= m_rules.minWaste && CanWiden(s, sheet, newW, tight);
    }

    // Makes the child, keys it and offers it to the beam.
    void Offer(const Node& child, std::size_t width, bool& pruned) {
        const std::uint64_t seq = m_seq++;
        const Sheet& sheet = m_frame.kinds[child.kind];
        const double closed = static_cast<double>(child.stripX) * sheet.height +
                              static_cast<double>(child.stripW) * child.rowY +
                              static_cast<double>(child.rowH) * (child.rowEnd - child.stripX);
        const double value = child.sheetsCost + sheet.perArea * closed;
        const double placed = std::max(child.placed, 1e-300);
        const double waste = value - m_perArea * placed;
        double key = m_power == 2   ? waste / (placed * placed)
                     : m_power == 3 ? waste / (placed * placed * placed)
                                    : waste / std::pow(placed, m_power);
        if (m_noise > 0) {
            // A random share of the key, the same for the same round, child and parent.
            std::uint64_t z = m_noiseSeed ^ (seq * 0x9e3779b97f4a7c15ull) ^
                              (static_cast<std::uint64_t>(child.parent) << 32) ^
                              static_cast<std::uint64_t>(m_level);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            z ^= z >> 31;
            const double unit = static_cast<double>(z >> 11) * 0x1.0p-53;
            key *= 1 + m_noise * (unit - 0.5);
        }
        const CandidateWorse worse;
        if (m_heap.size() < 2 * width) {
            m_heap.push_back(Candidate{child, seq});
            m_heap.back().node.key = key;
            std::push_heap(m_heap.begin(), m_heap.end(), worse);
            return;
        }
        pruned = true;
        // A later candidate of the same key ranks after the kept ones.
        if (!(key < m_heap.front().node.key)) {
            return;
        }
        // The worst kept candidate replaced, and sifted down to its place.
        Candidate c{child, seq};
        c.node.key = key;
        const std::size_t n = m_heap.size();
        std::size_t i = 0;
        for (;;) {
            const std::size_t l = 2 * i + 1;
            if (l >= n) {
                break;
            }
            std::size_t m = l;
            if (l + 1 < n && worse(m_heap[l], m_heap[l + 1])) {
                m = l + 1;
            }
            if (!worse(c, m_heap[m])) {
                break;
            }
            m_heap[i] = m_heap[m];
            i = m;
        }
        m_heap[i] = c;
    }

    Node Placed(const Node& s, std::int32_t parent, std::size_t group, std::int16_t part,
                int orient) const {
        Node n = s;
        n.parent = parent;
        n.group = static_cast<std::int16_t>(group);
        n.part = part;
        n.asEntered = orient == 0 ? 1u : 0u;
        n.placed = s.placed + m_frame.parts[static_cast<std::size_t>(part)].area;
        return n;
    }

    // A new piece in the current row, right of the last.
    bool TryRow(const Node& s, std::int32_t parent, std::size_t group, std::int16_t part,
                int orient, std::size_t width, bool& pruned) {
        if (m_rules.stages < 3) {
            return false;
        }
        const FramePart& p = m_frame.parts[static_cast<std::size_t>(part)];
        const float dx = p.dx[orient];
        const float dy = p.dy[orient];
        const Sheet& sheet = m_frame.kinds[s.kind];
        float h = s.rowH;
        bool tight = s.rowTight != 0;
        if (dy > s.rowH) {
            const float grow = dy - s.rowH;
            if (s.rowFixed != 0 ||
                (s.rowTight != 0 && (!m_rules.trim || grow < m_rules.saw + m_rules.wasteMin))) {
                return false;
            }
            h = dy;
            if (s.rowY + h > sheet.height || !GapOk(sheet.height - (s.rowY + h), s.stripW)) {
                return false;
            }
            tight = true;
        } else if (dy < s.rowH) {
            if (!m_rules.trim || s.rowH - dy < m_rules.saw + m_rules.wasteMin ||
                dx < m_rules.minWaste) {
                return false;
            }
        } else {
            tight = true;
        }
        // A row as high as the sheet is its strip: it holds one piece, the strip's own.
        if (s.rowY == 0 && h == sheet.height) {
            return false;
        }
        const float x0 = s.rowEnd + m_rules.saw;
        const float limit =
            m_rules.stripMax > 0 ? std::min(sheet.width, s.stripX + m_rules.stripMax) : sheet.width;
        const float x = PushX(sheet, x0, s.rowY, dx, dy, limit);
        bool made =
            RowPiece(s, parent, group, part, orient, x, s.rowY, h, tight, limit, width, pruned);
        // Past a flaw, the part may lie at its piece's bottom instead, the waste above it.
        if (x > x0 && dy < s.rowH) {
            const float yb = s.rowY + s.rowH - dy;
            const float xb = PushX(sheet, x0, yb, dx, dy, limit);
            if (xb < x) {
                made |= RowPiece(s, parent, group, part, orient, xb, yb, h, tight, limit, width,
                                 pruned);
            }
        }
        return made;
    }

    bool RowPiece(const Node& s, std::int32_t parent, std::size_t group, std::int16_t part,
                  int orient, float x, float y, float h, bool tight, float limit, std::size_t width,
                  bool& pruned) {
        const FramePart& p = m_frame.parts[static_cast<std::size_t>(part)];
        const float dx = p.dx[orient];
        const Sheet& sheet = m_frame.kinds[s.kind];
        const float x0 = s.rowEnd + m_rules.saw;
        if (x + dx > limit || (x > x0 && h < m_rules.minWaste)) {
            return false;
        }
        float newW = 0;
        if (!FitWidth(s, sheet, x + dx, h, s.stripTight != 0, newW)) {
            return false;
        }
        Node n = Placed(s, parent, group, part, orient);
        n.stripTight = newW != s.stripW ? 0 : s.stripTight;
        n.stripW = newW;
        n.rowH = h;
        n.rowTight = tight ? 1u : 0u;
        n.rowFixed = y != s.rowY ? 1u : s.rowFixed;
        n.rowEnd = x + dx;
        n.x = x;
        n.y = y;
        Offer(n, width, pruned);
        return true;
    }

    // A new row in the current strip, below the last; the part pushed down past a flaw, or
    // right along the new row.
    bool TryStripRow(const Node& s, std::int32_t parent, std::size_t group, std::int16_t part,
                     int orient, std::size_t width, bool& pruned) {
        const FramePart& p = m_frame.parts[static_cast<std::size_t>(part)];
        const float dx = p.dx[orient];
        const float dy = p.dy[orient];
        const Sheet& sheet = m_frame.kinds[s.kind];
        const float y0 = s.rowY + s.rowH + m_rules.saw;
        if (y0 + dy > sheet.height) {
            return false;
        }
        const bool stripTight = s.stripTight != 0 || s.rowEnd == s.stripX + s.stripW;
        bool made = false;
        const float y = PushY(sheet, s.stripX, y0, dx, dy, sheet.height);
        made |= NewRow(s, parent, group, part, orient, s.stripX, y, stripTight, width, pruned);
        if (y != y0 && m_rules.stages >= 3) {
            const float limit = m_rules.stripMax > 0
                                    ? std::min(sheet.width, s.stripX + m_rules.stripMax)
                                    : sheet.width;
            const float x = PushX(sheet, s.stripX, y0, dx, dy, limit);
            if (x + dx <= limit) {
                made |= NewRow(s, parent, group, part, orient, x, y0, stripTight, width, pruned);
            }
        }
        return made;
    }

    bool NewRow(const Node& s, std::int32_t parent, std::size_t group, std::int16_t part,
                int orient, float x, float y, bool stripTight, std::size_t width, bool& pruned) {
        const FramePart& p = m_frame.parts[static_cast<std::size_t>(part)];
        const float dx = p.dx[orient];
        const float dy = p.dy[orient];
        const Sheet& sheet = m_frame.kinds[s.kind];
        if (y + dy > sheet.height) {
            return false;
        }
        const float h = RowHeight(sheet, y, dy, s.stripW);
        if (h < 0 || (x > s.stripX && h < m_rules.minWaste)) {
            return false;
        }
        Node probe = s;
        probe.stripTight = stripTight ? 1u : 0u;
        float newW = 0;
        if (!FitWidth(probe, sheet, x + dx, h, stripTight, newW)) {
            return false;
        }
        // A trimmed piece alone across its row would be the row itself, which no cut divides.
        if (x == s.stripX && h > dy && x + dx == s.stripX + newW) {
            return false;
        }
        Node n = Placed(s, parent, group, part, orient);
        n.stripTight = newW != s.stripW ? 0 : (stripTight ? 1 : 0);
        n.stripW = newW;
        n.rowY = y;
        n.rowH = h;
        n.rowFixed = 0;
        n.rowTight = dy == h ? 1u : 0u;
        n.rowEnd = x + dx;
        n.x = x;
        n.y = y;
        Offer(n, width, pruned);
        return true;
    }

    // A new strip right of the last (or the first of a new sheet), the part pushed right past
    // a flaw (a waste strip before it), or down (a waste row above it).
    bool TryStrip(const Node& s, std::int32_t parent, std::size_t group, std::int16_t part,
                  int orient, bool newSheet, std::size_t width, bool& pruned) {
        const FramePart& p = m_frame.parts[static_cast<std::size_t>(part)];
        const float dx = p.dx[orient];
        const float dy = p.dy[orient];
        const Sheet& sheet = m_frame.kinds[s.kind];
        const float x0 = newSheet ? 0 : s.stripX + s.stripW + m_rules.saw;
        if (x0 + dx > sheet.width || dy > sheet.height) {
            return false;
        }
        bool made = false;
        const float x = PushX(sheet, x0, 0, dx, dy, sheet.width);
        made |= NewStrip(s, parent, group, part, orient, x0, x, 0, width, pruned);
        if (x != x0) {
            const float y = PushY(sheet, x0, 0, dx, dy, sheet.height);
            made |= NewStrip(s, parent, group, part, orient, x0, x0, y, width, pruned);
        }
        return made;
    }

    bool NewStrip(const Node& s, std::int32_t parent, std::size_t group, std::int16_t part,
                  int orient, float x0, float x, float y, std::size_t width, bool& pruned) {
        const FramePart& p = m_frame.parts[static_cast<std::size_t>(part)];
        const float dx = p.dx[orient];
        const float dy = p.dy[orient];
        const Sheet& sheet = m_frame.kinds[s.kind];
        if (x + dx > sheet.width || y + dy > sheet.height) {
            return false;
        }
        if (x > x0 && x - m_rules.saw - x0 < m_rules.wasteMin) {
            return false;
        }
        float w = std::max(dx, m_rules.stripMin);
        if (w > dx) {
            if (m_rules.stages == 2 && !m_rules.trim) {
                return false;
            }
            if (w - dx < m_rules.saw + m_rules.wasteMin) {
                w = dx + m_rules.saw + m_rules.wasteMin;
            }
        }
        if (m_rules.stripMax > 0 && w > m_rules.stripMax) {
            return false;
        }
        if (x + w > sheet.width) {
            return false;
        }
        if (!GapOk(sheet.width - (x + w), sheet.height)) {
            w = sheet.width - x;
            if ((m_rules.stripMax > 0 && w > m_rules.stripMax) ||
                (w > dx && ((m_rules.stages == 2 && !m_rules.trim) ||
                            w - dx < m_rules.saw + m_rules.wasteMin))) {
                return false;
            }
        }
        if (y > 0 && w < m_rules.minWaste) {
            return false;
        }
        const float h = RowHeight(sheet, y, dy, w);
        if (h < 0 || (w > dx && h < m_rules.minWaste)) {
            return false;
        }
        // A piece alone across its row is the row, a row as high as the sheet the strip, and a
        // strip as wide as the sheet the sheet: each needs a cut that divides it.
        if ((w == dx && h > dy) || (y == 0 && h == sheet.height && w != dx) ||
            (x == 0 && w == sheet.width && (dx != w || dy != sheet.height))) {
            return false;
        }
        Node n = Placed(s, parent, group, part, orient);
        n.stripX = x;
        n.stripW = w;
        n.stripTight = 0;
        n.rowY = y;
        n.rowH = h;
        n.rowFixed = 0;
        n.rowTight = dy == h ? 1u : 0u;
        n.rowEnd = x + dx;
        n.x = x;
        n.y = y;
        Offer(n, width, pruned);
        return true;
    }

    // Offers every child of the partial plan; returns how many there were.
    std::size_t Expand(const Node& s, std::int32_t parent, const std::uint16_t* pos,
                       const int* used, std::size_t width, bool& pruned) {
        std::size_t made = 0;
        if (s.sheet >= 0) {
            for (std::size_t g = 0; g < m_groupCount; ++g) {
                const auto& members = m_frame.groups[g];
                if (pos[g] >= members.size()) {
                    continue;
                }
                const std::int16_t part = members[pos[g]];
                const FramePart& p = m_frame.parts[static_cast<std::size_t>(part)];
                for (int orient = 0; orient < (p.turns ? 2 : 1); ++orient) {
                    made += TryRow(s, parent, g, part, orient, width, pruned) ? 1u : 0u;
                    made += TryStripRow(s, parent, g, part, orient, width, pruned) ? 1u : 0u;
                    made += TryStrip(s, parent, g, part, orient, false, width, pruned) ? 1u : 0u;
                }
            }
            if (made > 0) {
                return made;
            }
        }
        // A new sheet: the next in order, or any kind still in stock.
        const int next = s.sheet + 1;
        if (next >= kMaxPanes) {
            return 0;
        }
        Node opened = s;
        opened.sheet = static_cast<std::int16_t>(next);
        if (s.sheet >= 0) {
            opened.sheetsCost += m_frame.kinds[s.kind].cost;
        }
        opened.rowY = 0;
        opened.rowH = 0;
        opened.rowEnd = 0;
        opened.stripTight = 0;
        opened.rowTight = 0;
        const auto openKind = [&](std::size_t kind) {
            opened.kind = static_cast<std::uint16_t>(kind);
            opened.stripX = 0;
            opened.stripW = 0;
            for (std::size_t g = 0; g < m_groupCount; ++g) {
                const auto& members = m_frame.groups[g];
                if (pos[g] >= members.size()) {
                    continue;
                }
                const std::int16_t part = members[pos[g]];
                const FramePart& p = m_frame.parts[static_cast<std::size_t>(part)];
                for (int orient = 0; orient < (p.turns ? 2 : 1); ++orient) {
                    made +=
                        TryStrip(opened, parent, g, part, orient, true, width, pruned) ? 1u : 0u;
                }
            }
        };
        if (m_rules.inOrder) {
            if (static_cast<std::size_t>(next) < m_frame.sheetKinds.size()) {
                openKind(m_frame.sheetKinds[static_cast<std::size_t>(next)]);
            }
        } else {
            for (std::size_t k = 0; k < m_kindCount; ++k) {
                const int quantity = m_frame.kinds[k].quantity;
                if (quantity == kUnlimited || used == nullptr || used[k] < quantity) {
                    openKind(k);
                }
            }
        }
        return made;
    }

    const CuttingJob& m_job;
    const Frame& m_frame;
    const Rules& m_rules;
    std::size_t m_groupCount = 0;
    std::size_t m_kindCount = 0;
    bool m_trackKinds = false;
    double m_partArea = 0;
    std::size_t m_placeable = 0;
    std::vector<std::vector<Node>> m_levels;
    std::vector<Candidate> m_heap;
    std::uint64_t m_seq = 0;
    std::vector<std::uint16_t> m_pos;
    double m_power = 2;
    double m_noise = 0;
    std::uint64_t m_noiseSeed = 0;
    std::uint64_t m_level = 0;
    double m_perArea = 0; // the least cost per area of any kind
    std::vector<std::uint64_t> m_seen;
    std::vector<std::uint16_t> m_nextPos;
    std::vector<int> m_used;
    std::vector<int> m_nextUsed;
};

// The job in one direction of the first cut.
Frame MakeFrame(const CuttingJob& job, const Rules& rules, bool transposed) {
    Frame frame;
    frame.transposed = transposed;
    for (const StockKind& stock : job.Stock()) {
        const UsableArea u = UsableAreaOf(stock);
        Sheet sheet;
        sheet.width = transposed ? u.Height() : u.Width();
        sheet.height = transposed ? u.Width() : u.Height();
        sheet.cost = stock.cost;
        const double area = static_cast<double>(u.Width()) * u.Height();
        sheet.perArea = area > 0 ? stock.cost / area : 0;
        sheet.quantity = stock.quantity;
        for (const Flaw& f : stock.flaws) {
            Flaw local{f.left - u.left, f.top - u.top, f.right - u.left, f.bottom - u.top};
            if (transposed) {
                local = Flaw{local.top, local.left, local.bottom, local.right};
            }
            sheet.flaws.push_back(local);
        }
        frame.kinds.push_back(std::move(sheet));
    }
    if (rules.inOrder) {
        for (std::size_t k = 0; k < job.Stock().size(); ++k) {
            const int quantity = job.Stock()[k].quantity;
            const int count = quantity == kUnlimited ? kMaxPanes : quantity;
            for (int i = 0; i < count && frame.sheetKinds.size() < kMaxPanes; ++i) {
                frame.sheetKinds.push_back(static_cast<std::uint16_t>(k));
            }
        }
    }
    const float maxStrip = rules.stripMax;
    std::map<std::pair<int, int>, std::vector<std::pair<int, std::int16_t>>> stacks;
    std::map<std::tuple<float, float, bool>, std::size_t> loose;
    std::map<int, int> stackSizes;
    for (const Part& part : job.Parts()) {
        const StackPlace place = job.StackOf(part.order);
        if (place.InStack()) {
            ++stackSizes[place.stack];
        }
    }
    for (const Part& part : job.Parts()) {
        FramePart fp;
        fp.order = part.order;
        const float w = transposed ? part.height : part.width;
        const float h = transposed ? part.width : part.height;
        fp.dx[0] = w;
        fp.dy[0] = h;
        fp.dx[1] = h;
        fp.dy[1] = w;
        fp.turns = part.rotationAllowed != 0;
        fp.area = static_cast<double>(part.width) * part.height;
        bool fits = false;
        for (const Sheet& sheet : frame.kinds) {
            if (sheet.quantity == 0) {
                continue;
            }
            for (int o = 0; o < (fp.turns ? 2 : 1); ++o) {
                if (fp.dx[o] <= sheet.width && fp.dy[o] <= sheet.height &&
                    (maxStrip <= 0 || fp.dx[o] <= maxStrip) && fp.dy[o] >= 0) {
                    fits = true;
                }
            }
        }
        const auto index = static_cast<std::int16_t>(frame.parts.size());
        frame.parts.push_back(fp);
        if (!fits) {
            frame.unplaceable.push_back(part.order);
            continue;
        }
        const StackPlace place = job.StackOf(part.order);
        // A stack of one part orders nothing: it goes with the loose parts of its size.
        if (place.InStack() && stackSizes[place.stack] > 1) {
            stacks[{0, place.stack}].push_back({place.sequence, index});
        } else {
            const auto key = std::make_tuple(part.width, part.height, fp.turns);
            const auto found = loose.emplace(key, loose.size()).first;
            auto& members = stacks[{1, static_cast<int>(found->second)}];
            members.push_back({static_cast<int>(members.size()), index});
        }
    }
    for (auto& [id, members] : stacks) {
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::int16_t> group;
        for (const auto& m : members) {
            group.push_back(m.second);
        }
        frame.groups.push_back(std::move(group));
    }
    return frame;
}

// Builds the plan's cut tree, placements and scraps from its moves.
class CPlanWriter {
public:
    CPlanWriter(const CuttingJob& job, const Frame& frame, const Rules& rules)
        : m_job(job), m_frame(frame), m_rules(rules) {}

    Solution Write(const RoundPlan& plan) {
        struct Piece {
            float x, y, dx, dy;
            std::int16_t order;
            std::uint8_t asEntered;
        };
        struct Row {
            float y, h;
            std::vector<Piece> pieces;
        };
        struct Strip {
            float x, w;
            std::vector<Row> rows;
        };
        struct SheetPlan {
            std::uint16_t kind;
            std::vector<Strip> strips;
        };
        std::vector<SheetPlan> sheets;
        int sheet = -1;
        for (const Node& m : plan.moves) {
            if (m.sheet != sheet) {
                sheet = m.sheet;
                sheets.push_back(SheetPlan{m.kind, {}});
            }
            auto& strips = sheets.back().strips;
            if (strips.empty() || strips.back().x != m.stripX) {
                strips.push_back(Strip{m.stripX, m.stripW, {}});
            }
            strips.back().w = m.stripW;
            auto& rows = strips.back().rows;
            if (rows.empty() || rows.back().y != m.rowY) {
                rows.push_back(Row{m.rowY, m.rowH, {}});
            }
            rows.back().h = m.rowH;
            const FramePart& p = m_frame.parts[static_cast<std::size_t>(m.part)];
            const int o = m.asEntered != 0 ? 0 : 1;
            rows.back().pieces.push_back(Piece{m.x, m.y, p.dx[o], p.dy[o], p.order, m.asEntered});
        }
        Solution solution;
        bool firstKindOnly = true;
        const float saw = m_rules.saw;
        for (std::size_t s = 0; s < sheets.size(); ++s) {
            const SheetPlan& sp = sheets[s];
            m_pane = static_cast<std::uint8_t>(s + 1);
            m_kind = sp.kind;
            firstKindOnly = firstKindOnly && sp.kind == 0;
            const Sheet& sh = m_frame.kinds[sp.kind];
            // A part as large as the sheet's usable area is the sheet's root.
            if (sp.strips.size() == 1 && sp.strips[0].rows.size() == 1 &&
                sp.strips[0].rows[0].pieces.size() == 1 && sp.strips[0].w == sh.width &&
                sp.strips[0].rows[0].pieces[0].dy == sh.height) {
                const Piece& pc = sp.strips[0].rows[0].pieces[0];
                Part(0, 0, sh.width, sh.height, 0, pc.order, pc.asEntered);
                continue;
            }
            Emit(0, 0, sh.width, sh.height, 0, CutNodeKind::Piece, 0);
            float cursor = 0;
            for (const Strip& strip : sp.strips) {
                if (strip.x > cursor) {
                    WasteStrips(cursor, strip.x - saw, sh.height);
                }
                const bool single =
                    strip.rows.size() == 1 && strip.rows[0].y == 0 &&
                    strip.rows[0].h == sh.height && strip.rows[0].pieces.size() == 1 &&
                    strip.rows[0].pieces[0].x == strip.x && strip.rows[0].pieces[0].dx == strip.w &&
                    strip.rows[0].pieces[0].dy == sh.height;
                if (single) {
                    const Piece& pc = strip.rows[0].pieces[0];
                    Part(strip.x, 0, strip.w, sh.height, 1, pc.order, pc.asEntered);
                    cursor = strip.x + strip.w + saw;
                    continue;
                }
                Emit(strip.x, 0, strip.x + strip.w, sh.height, 1, CutNodeKind::Piece, 0);
                float rowCursor = 0;
                for (const Row& row : strip.rows) {
                    if (row.y > rowCursor) {
                        Emit(strip.x, rowCursor, strip.x + strip.w, row.y - saw, 2,
                             CutNodeKind::Waste, 0);
                    }
                    EmitRow(strip, row.y, row.h, row.pieces);
                    rowCursor = row.y + row.h + saw;
                }
                const float rowsEnd = strip.rows.back().y + strip.rows.back().h;
                if (rowsEnd < sh.height) {
                    Emit(strip.x, rowsEnd + saw, strip.x + strip.w, sh.height, 2,
                         CutNodeKind::Waste, 0);
                }
                cursor = strip.x + strip.w + saw;
            }
            const float end = sp.strips.empty() ? 0 : sp.strips.back().x + sp.strips.back().w;
            if (end < sh.width) {
                const float from = sp.strips.empty() ? 0 : end + saw;
                // A residual narrower than a strip may be is waste.
                if (m_rules.inOrder && s + 1 == sheets.size() &&
                    sh.width - from >= m_rules.stripMin) {
                    Emit(from, 0, sh.width, sh.height, 1, CutNodeKind::Residual, 0);
                } else {
                    WasteStrips(from, sh.width, sh.height);
                }
            }
        }
        solution.cutTree = std::move(m_nodes);
        solution.placements = std::move(m_placements);
        solution.scraps = std::move(m_scraps);
        std::stable_sort(solution.scraps.begin(), solution.scraps.end(),
                         [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
        if (!firstKindOnly) {
            for (const SheetPlan& sp : sheets) {
                solution.paneStock.push_back(sp.kind);
            }
        }
        return solution;
    }

private:
    template <typename PieceList>
    void EmitRow(const auto& strip, float y, float h, const PieceList& pieces) {
        const float saw = m_rules.saw;
        const float right = strip.x + strip.w;
        if (pieces.size() == 1 && pieces[0].x == strip.x && pieces[0].dx == strip.w &&
            pieces[0].dy == h) {
            Part(strip.x, y, strip.w, h, 2, pieces[0].order, pieces[0].asEntered);
            return;
        }
        Emit(strip.x, y, right, y + h, 2, CutNodeKind::Piece, 0);
        const std::uint8_t depth = 3;
        float cursor = strip.x;
        for (const auto& pc : pieces) {
            if (pc.x > cursor) {
                Emit(cursor, y, pc.x - saw, y + h, depth, CutNodeKind::Waste, 0);
            }
            if (pc.dy == h) {
                Part(pc.x, y, pc.dx, pc.dy, depth, pc.order, pc.asEntered);
            } else {
                // A trimming cut parts the piece from its waste below it, or above it.
                Emit(pc.x, y, pc.x + pc.dx, y + h, depth, CutNodeKind::Piece, 0);
                if (pc.y > y) {
                    Emit(pc.x, y, pc.x + pc.dx, pc.y - saw, depth + 1, CutNodeKind::Waste, 0);
                    Part(pc.x, pc.y, pc.dx, pc.dy, depth + 1, pc.order, pc.asEntered);
                } else {
                    Part(pc.x, y, pc.dx, pc.dy, depth + 1, pc.order, pc.asEntered);
                    Emit(pc.x, y + pc.dy + saw, pc.x + pc.dx, y + h, depth + 1, CutNodeKind::Waste,
                         0);
                }
            }
            cursor = pc.x + pc.dx + saw;
        }
        const float end = pieces.back().x + pieces.back().dx;
        if (end < right) {
            Emit(end + saw, y, right, y + h, depth, CutNodeKind::Waste, 0);
        }
    }

    // Waste strips from `from` to `to`, none wider than the strip limit.
    void WasteStrips(float from, float to, float height) {
        const float saw = m_rules.saw;
        const float most = m_rules.stripMax;
        while (most > 0 && to - from > most) {
            float take = most;
            if (to - (from + take + saw) < m_rules.wasteMin) {
                take = to - from - saw - m_rules.wasteMin;
            }
            Emit(from, 0, from + take, height, 1, CutNodeKind::Waste, 0);
            from = from + take + saw;
        }
        Emit(from, 0, to, height, 1, CutNodeKind::Waste, 0);
    }

    void Part(float x, float y, float dx, float dy, std::uint8_t depth, std::int16_t order,
              std::uint8_t asEntered) {
        Emit(x, y, x + dx, y + dy, depth, CutNodeKind::Part, order);
        const CutNode& node = m_nodes.back();
        m_placements.push_back(Placement{node.top, node.left, order, m_pane, asEntered});
    }

    // A node in the frame's coordinates, onto the sheet.
    void Emit(float left, float top, float right, float bottom, std::uint8_t depth,
              CutNodeKind kind, std::int16_t order) {
        if (m_frame.transposed) {
            std::swap(left, top);
            std::swap(right, bottom);
        }
        const UsableArea u = UsableAreaOf(m_job.Stock()[m_kind]);
        CutNode node;
        node.left = left + u.left;
        node.top = top + u.top;
        node.right = right + u.left;
        node.bottom = bottom + u.top;
        node.order = order;
        node.pane = m_pane;
        node.depth = depth;
        node.kind = kind;
        m_nodes.push_back(node);
        if (kind == CutNodeKind::Waste || kind == CutNodeKind::Residual) {
            Scrap scrap;
            scrap.top = node.top;
            scrap.left = node.left;
            scrap.right = node.right;
            scrap.bottom = node.bottom;
            scrap.area = RectangleArea(scrap.top, scrap.left, scrap.right, scrap.bottom);
            scrap.pane = m_pane;
            m_scraps.push_back(scrap);
        }
    }

    const CuttingJob& m_job;
    const Frame& m_frame;
    const Rules& m_rules;
    std::uint8_t m_pane = 0;
    std::uint16_t m_kind = 0;
    std::vector<CutNode> m_nodes;
    std::vector<Placement> m_placements;
    std::vector<Scrap> m_scraps;
};

Rules RulesOf(const CuttingJob& job) {
    const TableRules& t = job.Table();
    Rules r;
    r.stages = t.stages == 2 || t.stages == 1 ? 2 : 3;
    // Any number of stages takes a fourth as the trimming cut.
    r.trim = t.trimCut || t.stages == 0 || t.stages > 3;
    r.saw = std::max(0.0f, job.SawWidth());
    r.stripMin = std::max(0.0f, t.stripMin);
    r.stripMax = std::max(0.0f, t.stripMax);
    r.minDistance = std::max(0.0f, t.minCutDistance);
    r.minWaste = std::max(0.0f, t.minWaste);
    r.inOrder = t.stockInOrder;
    bool whole = IsWhole(r.saw) && IsWhole(r.stripMin) && IsWhole(r.stripMax) &&
                 IsWhole(r.minDistance) && IsWhole(r.minWaste);
    for (const StockKind& kind : job.Stock()) {
        const UsableArea u = UsableAreaOf(kind);
        whole = whole && IsWhole(u.left) && IsWhole(u.top) && IsWhole(u.right) && IsWhole(u.bottom);
        for (const Flaw& f : kind.flaws) {
            whole =
                whole && IsWhole(f.left) && IsWhole(f.top) && IsWhole(f.right) && IsWhole(f.bottom);
        }
    }
    for (const Part& part : job.Parts()) {
        whole = whole && IsWhole(part.width) && IsWhole(part.height);
    }
    r.clear = whole ? 1.0f : 0.01f;
    r.wasteMin = std::max(r.minWaste, r.clear);
    return r;
}

// A round's plan against the best: more part area placed, then less cost, then the earlier
// round.
bool Better(const RoundPlan& a, const RoundPlan& b) {
    if (!b.any) {
        return a.any;
    }
    if (!a.any) {
        return false;
    }
    if (a.placed != b.placed) {
        return a.placed > b.placed;
    }
    return a.cost < b.cost - 1e-9 * std::max(1.0, std::abs(b.cost));
}

double AreaBound(const CuttingJob& job) {
    double least = std::numeric_limits<double>::max();
    for (const StockKind& kind : job.Stock()) {
        const double sheet = static_cast<double>(kind.width) * kind.height;
        if (kind.quantity != 0 && sheet > 0) {
            least = std::min(least, kind.cost / sheet);
        }
    }
    if (least == std::numeric_limits<double>::max()) {
        return 0;
    }
    double area = 0;
    for (const Part& part : job.Parts()) {
        area += static_cast<double>(part.width) * part.height;
    }
    return area * least;
}

} // namespace
} // namespace lumisect::staged

namespace lumisect {

OptimizerResult OptimizeStaged(const CuttingJob& job, OptimizerState& state,
                               SolutionList& solutions, const OptimizerParameters& parameters) {
    using namespace staged;
    OptimizerResult result;
    SharedRun run;
    run.Start(parameters);
    SortPartsByArea(state);
    const Rules rules = RulesOf(job);
    result.costLowerBound = AreaBound(job);
    if (!rules.inOrder) {
        result.costLowerBound = std::max(result.costLowerBound, CostLowerBound(job));
    }
    if (run.progress != nullptr) {
        run.progress->stage = 1;
        run.progress->stageCount = 1;
        run.progress->bestPanes = 0;
        run.progress->lowerBound = 0;
        run.progress->bestCost = 0;
        run.progress->costLowerBound = result.costLowerBound;
    }
    std::vector<Frame> frames;
    const FirstCut first = job.Table().firstCut;
    if (first != FirstCut::Horizontal) {
        frames.push_back(MakeFrame(job, rules, false));
    }
    if (first != FirstCut::Vertical) {
        frames.push_back(MakeFrame(job, rules, true));
    }
    // Each direction of the first cut with each guide.
    const std::size_t frameCount = frames.size();
    const std::size_t variants = 2 * frameCount;

    // The first plans: width 1 in every direction, to their end whatever the limits say.
    RoundPlan best;
    std::size_t bestFrame = 0;
    double bestSeconds = 0;
    std::mutex bestMutex;
    for (std::size_t v = 0; v < variants; ++v) {
        CStagedSearch search(job, frames[v % frameCount], rules);
        search.SetGuide(kGuidePowers[v / frameCount], 0, 0);
        RoundPlan plan;
        bool pruned = false;
        search.Round(1, nullptr, plan, pruned);
        if (Better(plan, best)) {
            best = std::move(plan);
            bestFrame = v % frameCount;
        }
    }
    bestSeconds = std::chrono::duration<double>(Clock::now() - run.start).count();
    const auto publish = [&](const RoundPlan& plan, std::size_t frame, double seconds) {
        if (run.progress == nullptr || !plan.any) {
            return;
        }
        CPlanWriter writer(job, frames[frame], rules);
        const Solution solution = writer.Write(plan);
        run.progress->bestPanes = PanesOfPlan(solution);
        run.progress->bestScraps = SignificantScraps(solution, job.ScrapThreshold());
        run.progress->bestFoundMilliseconds = static_cast<std::int64_t>(seconds * 1000);
        run.progress->bestCost = PlanCost(job, solution);
    };
    publish(best, bestFrame, bestSeconds);

    const bool limited = run.limited || parameters.iterationLimit != 0;
    const std::size_t cap = limited ? kWidthCap : kUnlimitedWidthCap;
    const unsigned threads = std::max(1u, parameters.threads);
    std::atomic<std::uint64_t> nextRound{0};
    std::atomic<std::uint64_t> rounds{variants};
    std::vector<std::atomic<bool>> exhausted(variants);
    for (std::size_t v = 0; v < variants; ++v) {
        exhausted[v] = false;
    }
    const std::uint64_t roundLimit = parameters.iterationLimit * threads;
    const double roundBytes =
        kRoundShare * static_cast<double>(parameters.memoryLimit) / static_cast<double>(threads);
    const auto work = [&] {
        std::vector<CStagedSearch> searches;
        for (std::size_t v = 0; v < variants; ++v) {
            searches.emplace_back(job, frames[v % frameCount], rules);
        }
        for (;;) {
            if (Ended(run)) {
                return;
            }
            const std::uint64_t r = nextRound.fetch_add(1);
            if (roundLimit != 0 && r >= roundLimit) {
                return;
            }
            const std::size_t v = static_cast<std::size_t>(r % variants);
            const std::uint64_t step = std::min<std::uint64_t>(r / variants + 1, 62);
            std::size_t width = std::size_t{1} << step;
            // The widest beam whose partial plans fit the round's bytes.
            std::size_t widest = 1;
            while (widest < cap && static_cast<double>(2 * widest) * sizeof(Node) *
                                           static_cast<double>(searches[v].Placeable() + 1) <=
                                       roundBytes) {
                widest *= 2;
            }
            bool allExhausted = true;
            for (std::size_t u = 0; u < variants; ++u) {
                allExhausted = allExhausted && exhausted[u].load();
            }
            if (allExhausted) {
                return;
            }
            if (exhausted[v].load()) {
                continue;
            }
            // Beyond the widest beam, rounds of that width with their ranks shaken, as long
            // as a limit is there to end them.
            double noise = 0;
            if (width > widest) {
                if (!limited) {
                    return;
                }
                // Narrower beams in turn, for more rounds of other ranks.
                std::uint64_t beyond = 0;
                while (width > widest) {
                    width /= 2;
                    ++beyond;
                }
                width = std::max<std::size_t>(1, widest >> (beyond % kShakenWidths));
                noise = kNoise;
            }
            searches[v].SetGuide(kGuidePowers[v / frameCount], noise, r);
            RoundPlan plan;
            bool pruned = false;
            if (!searches[v].Round(width, &run, plan, pruned)) {
                return;
            }
            rounds.fetch_add(1);
            if (!pruned && noise == 0) {
                exhausted[v] = true;
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - run.start).count();
            const std::lock_guard lock(bestMutex);
            if (Better(plan, best)) {
                best = std::move(plan);
                bestFrame = v % frameCount;
                bestSeconds = seconds;
                publish(best, bestFrame, bestSeconds);
            }
        }
    };
    if (!Ended(run)) {
        SearchThreads workers([&run] { run.timeUp = true; });
        for (unsigned t = 1; t < threads; ++t) {
            workers.Start(work);
        }
        work();
        workers.Join();
    }

    CPlanWriter writer(job, frames[bestFrame], rules);
    Solution plan = best.any ? writer.Write(best) : Solution{};
    // The parts left out: those no sheet holds, and those the stock ran out before.
    std::vector<bool> placed(job.PartCount() + 1, false);
    for (const Placement& p : plan.placements) {
        placed[static_cast<std::size_t>(p.order)] = true;
    }
    for (const Part& part : job.Parts()) {
        if (!placed[static_cast<std::size_t>(part.order)]) {
            plan.unplaced.push_back(part.order);
        }
    }
    result.iterations = rounds.load();
    result.secondsToBest = bestSeconds;
    ClearSolutions(solutions);
    // An unlimited stock that leaves parts out ran out of panes.
    bool unlimited = false;
    for (const StockKind& kind : job.Stock()) {
        unlimited = unlimited || kind.quantity == kUnlimited;
    }
    const bool ranOut = PanesOfPlan(plan) >= kMaxPanes;
    if (!plan.unplaced.empty() && unlimited && ranOut) {
        state.solutionCount = 0;
        result.outcome = OptimizerOutcome::TooManyPanes;
        return result;
    }
    result.cost = PlanCost(job, plan);
    result.provenOptimal =
        plan.unplaced.empty() && result.cost <= result.costLowerBound * (1 + 1e-9);
    state.bestPaneCount = static_cast<std::uint8_t>(PanesOfPlan(plan));
    state.bestScrapCount = static_cast<std::int16_t>(SignificantScraps(plan, job.ScrapThreshold()));
    state.solutionCount = 1;
    solutions.push_back(std::move(plan));
    result.outcome = OptimizerOutcome::Completed;
    return result;
}

} // namespace lumisect
