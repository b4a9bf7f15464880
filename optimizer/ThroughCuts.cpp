#include "optimizer/ThroughCuts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace lumisect {

double CutTolerance(float paneWidth, float paneHeight) {
    return static_cast<double>(std::max(paneWidth, paneHeight)) * static_cast<double>(FLT_EPSILON);
}

CutRules::CutRules(float paneWidth, float paneHeight, float sawWidth)
    : m_pane{0, 0, paneWidth, paneHeight}, m_dSaw(std::max(0.0, static_cast<double>(sawWidth))),
      m_dTolerance(CutTolerance(paneWidth, paneHeight)) {}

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

} // namespace lumisect
