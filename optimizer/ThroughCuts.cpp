#include "optimizer/ThroughCuts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace lumisect {

double CutTolerance(float paneWidth, float paneHeight, double shortestSide) {
    const double pane =
        4e-6 * std::max({1.0, static_cast<double>(paneWidth), static_cast<double>(paneHeight)});
    return std::min(pane, shortestSide / 4);
}

namespace {

double ShortestSide(const CuttingJob& job) {
    double shortest = std::numeric_limits<double>::infinity();
    for (const Part& part : job.Parts()) {
        shortest =
            std::min({shortest, static_cast<double>(part.width), static_cast<double>(part.height)});
    }
    return shortest;
}

} // namespace

CutRules::CutRules(const CuttingJob& job, const StockKind& stock)
    : m_sheet{0, 0, stock.width, stock.height}, m_pane{UsableAreaOf(stock).left,
                                                       UsableAreaOf(stock).top,
                                                       UsableAreaOf(stock).right,
                                                       UsableAreaOf(stock).bottom},
      m_dSaw(std::max(0.0, static_cast<double>(job.SawWidth()))),
      m_dTolerance(CutTolerance(stock.width, stock.height, ShortestSide(job))) {}

bool CutRules::Same(const CutRect& a, const CutRect& b) const {
    return std::abs(a.left - b.left) <= m_dTolerance && std::abs(a.top - b.top) <= m_dTolerance &&
           std::abs(a.right - b.right) <= m_dTolerance &&
           std::abs(a.bottom - b.bottom) <= m_dTolerance;
}

bool CutRules::Inside(const CutRect& r, const CutRect& outer) const {
    return r.left >= outer.left - m_dTolerance && r.top >= outer.top - m_dTolerance &&
           r.right <= outer.right + m_dTolerance && r.bottom <= outer.bottom + m_dTolerance;
}

bool CutRules::Apart(const CutRect& a, const CutRect& b) const {
    return AtMost(a.right, b.left) || AtMost(b.right, a.left) || AtMost(a.bottom, b.top) ||
           AtMost(b.bottom, a.top);
}

bool CutRules::NoPiece(const CutRect& r) const {
    return r.Width() <= m_dTolerance || r.Height() <= m_dTolerance;
}

double CutRules::KerfEnd(double position, double high) const {
    return std::min(position + m_dSaw, high);
}

std::vector<double> CutRules::CutsThrough(const CutRect& piece, std::span<const CutRect> rects,
                                          std::span<const std::size_t> inside,
                                          CutDirection d) const {
    const double low = NearEdge(piece, d);
    const double high = FarEdge(piece, d);
    std::vector<double> candidates;
    for (const std::size_t i : inside) {
        const double farEdge = FarEdge(rects[i], d);
        if (farEdge < high - m_dTolerance) {
            candidates.push_back(farEdge);
        }
    }
    // Before a rectangle that follows another one a saw width on, the cut after the other is
    // the same cut; its far edge gives the position, not a difference of rounded edges.
    const std::size_t farEdges = candidates.size();
    for (const std::size_t i : inside) {
        const double before = NearEdge(rects[i], d) - m_dSaw;
        const bool known =
            std::any_of(candidates.begin(), candidates.begin() + static_cast<long>(farEdges),
                        [&](double p) { return std::abs(p - before) <= m_dTolerance; });
        if (before > low + m_dTolerance && !known) {
            candidates.push_back(before);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    std::vector<double> cuts;
    for (const double p : candidates) {
        // The next saw strip may touch the last one but not overlap it.
        if (!cuts.empty() &&
            (p <= cuts.back() + m_dTolerance || p < cuts.back() + m_dSaw - m_dTolerance)) {
            continue;
        }
        const bool clear = std::all_of(inside.begin(), inside.end(), [&](std::size_t i) {
            const CutRect& r = rects[i];
            return FarEdge(r, d) <= p + m_dTolerance || NearEdge(r, d) >= p + m_dSaw - m_dTolerance;
        });
        if (clear) {
            cuts.push_back(p);
        }
    }
    return cuts;
}

std::optional<std::pair<std::size_t, std::size_t>>
CutRules::CloserThanTheSaw(std::span<const CutRect> rects, std::span<const std::size_t> inside,
                           CutDirection d) const {
    if (inside.empty()) {
        return std::nullopt;
    }
    std::vector<std::size_t> sorted(inside.begin(), inside.end());
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        return NearEdge(rects[a], d) < NearEdge(rects[b], d);
    });
    std::size_t farthest = sorted.front();
    for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
        if (FarEdge(rects[sorted[k]], d) > FarEdge(rects[farthest], d)) {
            farthest = sorted[k];
        }
        const double far = FarEdge(rects[farthest], d);
        const double nextNear = NearEdge(rects[sorted[k + 1]], d);
        if (AtMost(far, nextNear) && !AtMost(far + m_dSaw, nextNear)) {
            return std::pair{farthest, sorted[k + 1]};
        }
    }
    return std::nullopt;
}

namespace {

// The search for the cuts of one pane, piece by piece.
class ExactCuts {
public:
    ExactCuts(const CutRules& rules, std::span<const CutRect> rects)
        : m_rules(rules), m_rects(rects) {}

    // Whether `region`, holding `inside`, can be cut into exactly those rectangles.
    CutVerdict Cuttable(const CutRect& region, const std::vector<std::size_t>& inside) const {
        // A piece and the rectangles in it always come out the same, so one that failed once
        // fails again: without this, a faulty grid of parts would be tried in every order of
        // its cuts.
        Key key{{region.top, region.left, region.right, region.bottom}, inside};
        std::sort(key.second.begin(), key.second.end());
        if (const auto known = m_failed.find(key); known != m_failed.end()) {
            return known->second;
        }
        CutVerdict result = Trimmed(region, inside);
        if (!result.Cuttable()) {
            m_failed.emplace(std::move(key), result);
        }
        return result;
    }

private:
    using Key = std::pair<std::array<double, 4>, std::vector<std::size_t>>;

    // A cut along the far edge of all the rectangles of a piece trims it: what lies beyond is
    // lost to the saw if it is no wider than the saw, and a leftover otherwise.
    CutVerdict Trimmed(CutRect region, const std::vector<std::size_t>& inside) const {
        for (const CutDirection d : {CutDirection::Vertical, CutDirection::Horizontal}) {
            std::size_t farthest = inside.front();
            for (const std::size_t k : inside) {
                if (FarEdge(m_rects[k], d) > FarEdge(m_rects[farthest], d)) {
                    farthest = k;
                }
            }
            const double far = FarEdge(m_rects[farthest], d);
            const bool vertical = d == CutDirection::Vertical;
            double& edge = vertical ? region.right : region.bottom;
            if (!m_rules.LostToSaw(edge - far)) {
                CutRect strip = region;
                (vertical ? strip.left : strip.top) = far;
                return {CutFault::LeftoverBeyond, strip, farthest};
            }
            edge = far;
        }
        if (inside.size() == 1) {
            return Leaf(region, inside.front());
        }
        return Divided(region, inside);
    }

    CutVerdict Divided(const CutRect& region, const std::vector<std::size_t>& inside) const {
        // Where a piece can be divided both ways, either way may be the one that works (a
        // part that ends short of a cut made before in the other direction looks like a
        // leftover from this side), so the second is tried when the first fails.
        CutVerdict first;
        bool tried = false;
        for (const CutDirection d : {CutDirection::Vertical, CutDirection::Horizontal}) {
            const std::vector<double> cuts = m_rules.CutsThrough(region, m_rects, inside, d);
            if (cuts.empty()) {
                continue;
            }
            CutVerdict result = Divide(region, inside, cuts.front(), d);
            if (result.Cuttable()) {
                return result;
            }
            if (!tried) {
                first = result;
                tried = true;
            }
        }
        if (tried) {
            return first;
        }
        for (const CutDirection d : {CutDirection::Vertical, CutDirection::Horizontal}) {
            if (const auto close = m_rules.CloserThanTheSaw(m_rects, inside, d)) {
                return {CutFault::CloserThanTheSaw, region, close->first, close->second};
            }
        }
        return {CutFault::NoThroughCut, region, 0, 0, inside.size()};
    }

    // Divides the piece by the cut at `position`: the rectangles on its near side end at it,
    // the others start where its saw ends.
    CutVerdict Divide(const CutRect& region, const std::vector<std::size_t>& inside,
                      double position, CutDirection d) const {
        std::vector<std::size_t> nearSide;
        std::vector<std::size_t> farSide;
        for (const std::size_t k : inside) {
            (m_rules.AtMost(FarEdge(m_rects[k], d), position) ? nearSide : farSide).push_back(k);
        }
        CutRect nearPart = region;
        CutRect farPart = region;
        const double kerfEnd = m_rules.KerfEnd(position, FarEdge(region, d));
        if (d == CutDirection::Vertical) {
            nearPart.right = position;
            farPart.left = kerfEnd;
        } else {
            nearPart.bottom = position;
            farPart.top = kerfEnd;
        }
        // The first cut goes before every rectangle: what it cuts off is none of them.
        if (nearSide.empty()) {
            return {CutFault::LeftoverBefore, nearPart, farSide.front()};
        }
        CutVerdict result = Cuttable(nearPart, nearSide);
        return result.Cuttable() ? Cuttable(farPart, farSide) : result;
    }

    // A rectangle alone in what the cuts left, trimmed to its far edges: it must start at the
    // near corner, where the saw of the cut before it ended.
    CutVerdict Leaf(const CutRect& region, std::size_t k) const {
        if (m_rules.Meet(m_rects[k].top, region.top) &&
            m_rules.Meet(m_rects[k].left, region.left)) {
            return {};
        }
        return {CutFault::LeftoverAround, region, k};
    }

    const CutRules& m_rules;
    std::span<const CutRect> m_rects;
    mutable std::map<Key, CutVerdict> m_failed;
};

} // namespace

CutVerdict CutIntoExactly(const CutRules& rules, std::span<const CutRect> rects) {
    if (rects.empty()) {
        return {};
    }
    std::vector<std::size_t> all(rects.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    return ExactCuts(rules, rects).Cuttable(rules.Pane(), all);
}

} // namespace lumisect
