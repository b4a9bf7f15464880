// The job's rules for cutting a pane, in one place: where a through cut of the saw can
// run between the pieces on a pane, what the saw takes, and when two edges are the same.
//
// The plan checker (PlanCheck.h), which says whether a plan can be cut at all, and the cut
// tree (result/CutTree.h), which numbers the cuts in the order a glazier makes them, both ask
// these rules and nothing else, so they cannot disagree on whether a cut fits. Today the only
// rule is the saw: every cut runs straight through the piece it cuts, from edge to edge, and
// the strip [position, position + saw) after it is lost. CutRules reads the job's cutting
// rules (CuttingRules in CuttingJob.h); a rule a job adds there (cut stages, strip widths,
// the least distance between two cuts, the least waste) is kept here, in CutRules,
// CutsThrough and CutIntoExactly, and holds for both from then on.
//
// The tolerance, one for every comparison of edges: 4e-6 times the pane's larger side (taken
// as at least 1), or a quarter of the job's shortest part side where that is less. Plans
// store their edges as 32-bit floats, each the float nearest to a sum a search added from the
// edge before it, a size and a saw width, so an edge drifts from the exact sum by up to half
// a float step at every addition along its row. Two edges meant to lie on one through cut but
// reached along different rows (a strip of thirty parts beside a strip of two) may be a step
// apart for every addition on the two rows, and a step anywhere on the pane is at most
// FLT_EPSILON (1.2e-7) times its larger side: 4e-6 is some 34 such steps, the drift of rows of
// thirty-odd parts, and still far below anything glass is cut to or a saw takes (0.004 on a
// pane of 1000). Edges that near are one edge; edges further apart are two. A part, though,
// must span at least four tolerances, so that its own edges are never one and cuts fit on
// either side of it: FillJob takes parts down to four float steps of the pane (LeastPartSide),
// and a job with parts that thin is held to about one step, as tight as float edges allow,
// where a drift of many steps could not be told from a gap. Sizes that differ by about the
// tolerance itself give edges that are neither clearly one nor clearly two; the rules take
// them as two once they are more than it apart.
// A scrap no wider or no higher than the tolerance is the rounding of an edge (a search lists
// one where two sums round to floats a step apart), no piece for a cut to free: the plan
// checker and the cut tree leave it out of the cuts (the checker still sees it inside its pane
// and over nothing else). A part is never that thin.
#pragma once

#include "optimizer/CuttingJob.h"

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace lumisect {

// A vertical cut runs along y at x = position and divides along x; a horizontal one runs
// along x at y = position and divides along y.
enum class CutDirection { Vertical, Horizontal };

inline CutDirection Across(CutDirection d) {
    return d == CutDirection::Vertical ? CutDirection::Horizontal : CutDirection::Vertical;
}

// A rectangle of the pane by its edges, in the pane's coordinates.
struct CutRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    double Area() const { return Width() * Height(); }
};

// The near and far edges of a rectangle along the axis a cut of direction d divides.
inline double NearEdge(const CutRect& r, CutDirection d) {
    return d == CutDirection::Vertical ? r.left : r.top;
}
inline double FarEdge(const CutRect& r, CutDirection d) {
    return d == CutDirection::Vertical ? r.right : r.bottom;
}

// The tolerance of a main pane of this size for parts whose shortest side is `shortestSide`
// (see above).
double CutTolerance(float paneWidth, float paneHeight, double shortestSide);

// The rules one pane of a job is cut by: the size of its stock and its trims, the job's saw width
// and the tolerance they give with the job's parts.
class CutRules {
public:
    CutRules(const CuttingJob& job, const StockKind& stock);

    // What the cuts take apart: the sheet less its trims, in the sheet's coordinates. The trim
    // strips are cut off first and are no pieces of the plan.
    CutRect Pane() const { return m_pane; }
    // The whole sheet.
    CutRect Sheet() const { return m_sheet; }
    double Saw() const { return m_dSaw; }
    double Tolerance() const { return m_dTolerance; }

    // Edge comparisons up to the tolerance.
    bool AtMost(double a, double b) const { return a <= b + m_dTolerance; }
    bool Meet(double a, double b) const { return AtMost(a, b) && AtMost(b, a); }
    bool Same(const CutRect& a, const CutRect& b) const;
    bool Inside(const CutRect& r, const CutRect& outer) const;
    // Whether two rectangles do not overlap.
    bool Apart(const CutRect& a, const CutRect& b) const;
    // A rectangle no wider or no higher than the tolerance: a scrap that is no piece for a cut
    // to free (see above).
    bool NoPiece(const CutRect& r) const;
    // Whether a leftover this wide, beside the last cut of a piece, is lost to the saw.
    bool LostToSaw(double width) const { return width <= m_dSaw + m_dTolerance; }
    // Where the saw of a cut at `position` ends, in a piece whose far edge is `high`.
    double KerfEnd(double position, double high) const;

    // Every position where a cut of direction d fits through `piece` between the rectangles
    // rects[i] for i in `inside`, ascending, no two cuts' saw strips overlapping. A cut goes
    // right after a rectangle's far edge; where a leftover lies before a rectangle, also
    // right before it, so that the saw ends at its near edge.
    std::vector<double> CutsThrough(const CutRect& piece, std::span<const CutRect> rects,
                                    std::span<const std::size_t> inside, CutDirection d) const;

    // Where no cut of direction d fits: the first two of those rectangles, along d, that a
    // line across the piece divides with less than the saw width between them.
    std::optional<std::pair<std::size_t, std::size_t>>
    CloserThanTheSaw(std::span<const CutRect> rects, std::span<const std::size_t> inside,
                     CutDirection d) const;

private:
    CutRect m_sheet;
    CutRect m_pane;
    double m_dSaw;
    double m_dTolerance;
};

// Why a pane cannot be cut into exactly its pieces.
enum class CutFault {
    None,
    CloserThanTheSaw, // two pieces a line divides lie closer than the saw width
    NoThroughCut,     // no through cut divides the pieces of a piece
    LeftoverBeyond,   // beyond the far edge of all the pieces of a piece, wider than the saw
    LeftoverBefore,   // before every piece of a piece, cut off by a cut before the first
    LeftoverAround,   // beside the one piece in what the cuts left, at its near side
};

// The verdict on one pane, with what it is about: the first fault found.
struct CutVerdict {
    CutFault fault = CutFault::None;
    // NoThroughCut and CloserThanTheSaw: the piece that no cut divides; a leftover: the
    // leftover (LeftoverAround: what the cuts left, the rectangle and the leftover).
    CutRect region;
    // The rectangle named (by its index): the one beyond or before which the leftover lies or
    // that it is around; the first of the two that lie too close.
    std::size_t piece = 0;
    std::size_t other = 0; // the second of the two too close
    std::size_t count = 0; // NoThroughCut: the rectangles in the piece
    bool Cuttable() const { return fault == CutFault::None; }
};

// Whether the pane can be taken apart by through cuts into exactly `rects` (parts and scraps,
// all inside it and none overlapping another): every leftover of the cuts must be one that
// the saw takes. A cut along the far edge of all the pieces of a piece trims it, taking a
// leftover no wider than the saw beyond them (no saw is lost at a pane's edge or at the edge
// of a piece already cut off, so a piece may fall short of it by up to the saw width, which
// the last cut takes); what else is left must be one of the rectangles, none of which may be
// NoPiece.
CutVerdict CutIntoExactly(const CutRules& rules, std::span<const CutRect> rects);

} // namespace lumisect
