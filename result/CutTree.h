// The cuts that free the pieces of one main pane of a plan, in the order a glazier makes them.
//
// The tree is worked out from the stored plan alone (its placements, the part sizes, the saw
// width and the pane size), never from how the plan was found, so it serves the plans of every
// search. Where a cut can go is the pane's cutting rules' to say (optimizer/ThroughCuts.h, the
// rules the plan checker keeps too): every cut runs straight through the piece it cuts (a
// through cut) and takes the saw width: the strip [position, position + saw) is lost, cut
// short where the piece ends, so that a cut next to a piece's edge takes only what is left
// there. A strip that holds nothing and is no wider than the saw is lost too (the plan counted
// it as the saw cut of a longer line), so it is no piece; a wider one that is none of the
// plan's scraps is a piece of waste. A scrap no wider than the rules' tolerance is no piece
// either.
//
// Levels: level 1 are the cuts through the whole pane, level 2 the cuts through one piece that
// level 1 freed, and so on. All the cuts one piece can take in one direction are made together
// as one level, and each level turns the direction of the one before; the first level is tried
// both ways and the tree with fewer levels, then fewer cuts, is kept (vertical first on a tie).
//
// Numbering, from 1: the cuts of a piece are numbered together, left to right or top to bottom;
// then the pieces they freed are cut in the same order, each one completely before the next.
// So the level 1 cuts come first (the pane is cut into strips), then every cut of the first
// strip and of the pieces inside it, then the second strip, and so on.
//
// A plan of a job with a cutting table's rules carries its own cuts (Solution::cutTree): its
// tree is that one as it stands, numbered the same way, each cut's level its stage (the
// trimming cut's the stage after the last), its waste and residual the plan's scraps.
#pragma once

#include "optimizer/CuttingJob.h"
#include "optimizer/ThroughCuts.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lumisect {

// What a piece of the tree is: a placed part, a scrap of the plan, a piece that is cut
// further, or a leftover that holds nothing and is not one of the plan's scraps.
enum class CutPieceKind { Part, Scrap, Piece, Waste };

struct CutPiece {
    CutRect rect;
    CutPieceKind kind = CutPieceKind::Piece;
    // The record's position in the plan's placements (a part) or scraps (a scrap); 0 else.
    std::size_t index = 0;
    int level = 0;         // the level of the cut that freed it; 0 for the whole pane
    int freedByCut = 0;    // the number of that cut; 0 for the whole pane
    std::vector<int> cuts; // the numbers of the cuts made through this piece, in order
};

struct Cut {
    int number = 0; // from 1, in cut order
    int level = 1;
    CutDirection direction = CutDirection::Vertical;
    double position = 0;   // x of a vertical cut, y of a horizontal one: where the saw starts
    double start = 0;      // where the cut begins and ends along its line: the edges of the
    double end = 0;        // piece it goes through
    double length = 0;     // end - start
    std::size_t piece = 0; // the piece it cuts, an index into PaneCutTree::pieces
    std::vector<std::size_t> freed; // the pieces it frees, indices into PaneCutTree::pieces
};

struct PaneCutTree {
    int pane = 0;
    // False when some piece holds parts or scraps that no through cut separates; then `fault`
    // says where, and the cuts and pieces are not a tree to use.
    bool cuttable = true;
    std::string fault;
    int levels = 0;               // 0 when the pane is one part or one scrap and needs no cut
    std::vector<Cut> cuts;        // in cut order: cuts[k] has the number k + 1
    std::vector<CutPiece> pieces; // pieces[0] is the whole pane; then in the order freed
    // The pane's pieces come free in at most two levels of cuts.
    bool TwoLevels() const { return cuttable && levels <= 2; }
};

// The cut tree of one main pane (numbered from 1) of a plan, cut with the job's saw.
PaneCutTree CutTreeOfPane(const CuttingJob& job, const Solution& plan, int pane);

// The cut trees of panes 1 to paneCount of a plan.
std::vector<PaneCutTree> CutTreesOfPlan(const CuttingJob& job, const Solution& plan, int paneCount);

} // namespace lumisect
