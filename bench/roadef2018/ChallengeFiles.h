// The glass-table challenge's files: a batch of parts, its sheets' defect maps and the table's
// parameters read into a cutting job, and a plan's own cut tree written as the challenge's
// solution file.
//
// A batch NAME in folder DIR is three `;`-separated files with a header line each:
//   DIR/NAME_batch.csv     ITEM_ID;LENGTH_ITEM;WIDTH_ITEM;STACK;SEQUENCE
//   DIR/NAME_defects.csv   DEFECT_ID;PLATE_ID;X;Y;WIDTH;HEIGHT
//   DIR/global_param.csv   NAME;VALUE (nPlates, widthPlates, heightPlates, min1Cut, max1Cut,
//                          min2Cut, minWaste)
// LENGTH runs along a sheet's x axis, WIDTH along its y axis; every part may be turned.
#pragma once

#include "optimizer/CuttingJob.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace lumisect::roadef {

// A file that cannot be read as the challenge writes it, or a plan that cannot be written as
// a solution file: one line that names the file and its line, or the node.
class ChallengeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The table's parameters of global_param.csv.
struct TableParameters {
    int plates = 0;
    int plateWidth = 0;  // along x
    int plateHeight = 0; // along y
    int min1Cut = 0;
    int max1Cut = 0;
    int min2Cut = 0;
    int minWaste = 0;
};

// A batch as a job: one stock kind per sheet (quantity 1, its id the plate id, its defects
// as its flaws, its cost its area), cut in their order by the table's rules at saw 0, every
// part turnable and in its stack. The part with order k came from the batch's row k, whose
// ITEM_ID is itemIds[k - 1].
struct Batch {
    TableParameters parameters;
    CuttingJob job;
    OptimizerState state;
    std::vector<long long> itemIds;
};

// Reads the three files of batch `name` in folder `dir`. Throws ChallengeError.
Batch ReadBatch(const std::string& dir, const std::string& name);

// The text of the solution file of a plan of the batch's job, from the plan's own cut tree
// (Solution::cutTree): one row per node in the tree's order, NODE_ID counting from 0 over the
// file, PARENT the node one level up. Throws ChallengeError for a plan without a cut tree, a
// tree whose depths do not make one, or an edge that is not a whole number.
std::string SolutionText(const Batch& batch, const Solution& plan);

// Writes `text` to `path` through a temporary file beside it that is then renamed, so that a
// failed write leaves no half file. Throws ChallengeError.
void WriteFileWhole(const std::string& path, const std::string& text);

// The panes of a plan by its cut tree: its highest pane number.
int SheetsOfPlan(const Solution& plan);

// The challenge's objective: the area of the sheets the plan uses, less the residual of the
// last one, less the area of the parts.
double Objective(const Batch& batch, const Solution& plan);

} // namespace lumisect::roadef
