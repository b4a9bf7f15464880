/*
 * Turns a finished calculation report into text in two forms: JSON for programs and a plain
 * summary for people. The small Append functions each add one record to the end of a shared
 * string, and the writers above them compose those records into the whole document. WriteJson
 * hands that string to a sink in large pieces between plans and stops as soon as the sink refuses
 * one; FormatJson is the same writer with a sink that collects everything in memory. FormatSummary
 * lists the panes of the first plan only, and relies on the report having the best plan at the
 * front. With details asked for, both forms take cut trees and figures from a WorkedPlan.
 */
#include "cli/CliReport.h"

#include "measure/DimensionText.h"
#include "result/WorkedPlan.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace lumisect {
namespace {

// Numbers are appended as FormatGeneral gives them, straight into the text: a job can print
// tens of thousands of plans.
void AppendGeneral(std::string& out, double value, int precision) {
    // The longest text general format gives at 17 digits is about 24 characters (sign, digits,
    // point and an exponent such as e-308), so 64 leave room. A higher precision needs this size
    // looked at again. std::to_chars ignores the locale, so the decimal point stays a point, as
    // JSON demands.
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    out.append(text, result.ptr);
}
// Nine significant digits are enough to read back the same float. The price is visible rounding:
// 0.1f comes out as 0.100000001, while 2.5f stays 2.5.
void AppendFloat(std::string& out, float value) {
    AppendGeneral(out, value, 9);
}
// Seventeen significant digits are what a double needs to be read back unchanged; 0.1 is written
// as 0.10000000000000001.
void AppendDouble(std::string& out, double value) {
    AppendGeneral(out, value, 17);
}
void AppendInteger(std::string& out, int value) {
    // A 32-bit int takes at most 11 characters, sign included. std::to_chars adds no terminating
    // zero, so the end comes from result.ptr.
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}
const char* Bool(bool value) {
    return value ? "true" : "false";
}

// "[ a, b ]", or "[]" when empty.
template <typename Items, typename Format>
void AppendArray(std::string& out, const Items& items, Format format) {
    // The format argument is called as format(out, item) and must append exactly one JSON value;
    // brackets and commas are added here. It gets the item but not its position, so a caller that
    // needs the position passes an array of indexes instead, as AppendStockOfPlan does for
    // offcuts.
    if (items.empty()) {
        out += "[]";
        return;
    }
    out += "[ ";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        format(out, items[i]);
    }
    out += " ]";
}

void AppendPart(std::string& out, const Part& part) {
    out += "{\"order\": ";
    AppendInteger(out, part.order);
    out += ", \"width\": ";
    AppendFloat(out, part.width);
    out += ", \"height\": ";
    AppendFloat(out, part.height);
    out += ", \"rotationAllowed\": ";
    // The flag is held as a number; the comparison makes a non-zero value a JSON true.
    out += Bool(part.rotationAllowed != 0);
    out += "}";
}

void AppendScrap(std::string& out, const Scrap& scrap) {
    out += "{\"top\": ";
    AppendFloat(out, scrap.top);
    out += ", \"left\": ";
    AppendFloat(out, scrap.left);
    out += ", \"right\": ";
    AppendFloat(out, scrap.right);
    out += ", \"bottom\": ";
    AppendFloat(out, scrap.bottom);
    out += ", \"area\": ";
    AppendDouble(out, scrap.area);
    out += ", \"pane\": ";
    AppendInteger(out, scrap.pane);
    out += "}";
}

void AppendPlacement(std::string& out, const Placement& placement) {
    out += "{\"top\": ";
    AppendFloat(out, placement.top);
    out += ", \"left\": ";
    AppendFloat(out, placement.left);
    out += ", \"order\": ";
    AppendInteger(out, placement.order);
    out += ", \"pane\": ";
    AppendInteger(out, placement.pane);
    out += ", \"asEntered\": ";
    out += Bool(placement.asEntered != 0);
    out += "}";
}

// A JSON string: quotes, backslashes and control characters escaped.
void AppendString(std::string& out, const std::string& text) {
    // The surrounding quotes are written here too, so callers add none of their own. Bytes from
    // 0x80 up pass unchanged, which keeps UTF-8 text whole.
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendStockKind(std::string& out, const StockKind& kind) {
    out += "{\"id\": ";
    AppendString(out, kind.id);
    out += ", \"width\": ";
    AppendFloat(out, kind.width);
    out += ", \"height\": ";
    AppendFloat(out, kind.height);
    out += ", \"quantity\": ";
    // An unlimited quantity has no count to print, so readers get null and must be ready for it in
    // place of a number.
    if (kind.quantity == kUnlimited) {
        out += "null";
    } else {
        AppendInteger(out, kind.quantity);
    }
    out += ", \"cost\": ";
    AppendDouble(out, kind.cost);
    out += ", \"offcut\": ";
    out += Bool(kind.offcut);
    out += ", \"trimLeft\": ";
    AppendFloat(out, kind.trims.left);
    out += ", \"trimRight\": ";
    AppendFloat(out, kind.trims.right);
    out += ", \"trimTop\": ";
    AppendFloat(out, kind.trims.top);
    out += ", \"trimBottom\": ";
    AppendFloat(out, kind.trims.bottom);
    // A kind with flaws has them after its keys; one without is written as it always was.
    if (!kind.flaws.empty()) {
        out += ", \"flaws\": ";
        // A flaw is kept by its four edges but written as a corner and a size: left 100 and right
        // 130 give a width of 30.
        AppendArray(out, kind.flaws, [](std::string& o, const Flaw& flaw) {
            o += "{\"left\": ";
            AppendFloat(o, flaw.left);
            o += ", \"top\": ";
            AppendFloat(o, flaw.top);
            o += ", \"width\": ";
            AppendFloat(o, flaw.right - flaw.left);
            o += ", \"height\": ";
            AppendFloat(o, flaw.bottom - flaw.top);
            o += "}";
        });
    }
    out += "}";
}

// What a plan of a job with a stock list adds after its placements: each pane's kind, the
// cost, the parts left out and the new offcuts.
void AppendStockOfPlan(std::string& out, const CuttingJob& job, const Solution& plan) {
    // Each pane's kind is written as its zero-based position in job.Stock(), the same order in
    // which WriteJson prints the "stock" array, so a reader can look the kind up there. Panes
    // themselves count from 1.
    std::vector<int> kinds;
    for (int pane = 1; pane <= PanesOfPlan(plan); ++pane) {
        // The position is found by subtracting addresses. This holds only while StockOfPane
        // returns a reference to an element of the vector that Stock() refers to; a copy on either
        // side would make the subtraction meaningless.
        kinds.push_back(static_cast<int>(&job.StockOfPane(plan, pane) - job.Stock().data()));
    }
    out += ",\n      \"paneStock\": ";
    AppendArray(out, kinds, [](std::string& o, int k) { AppendInteger(o, k); });
    out += ", \"cost\": ";
    AppendDouble(out, PlanCost(job, plan));
    out += ", \"unplaced\": ";
    AppendArray(out, plan.unplaced,
                [](std::string& o, std::int16_t order) { AppendInteger(o, order); });
    const std::vector<NewOffcut> offcuts = NewOffcutsOf(job, plan);
    // Offcut ids come from the position in the list, which AppendArray does not pass on, so the
    // array walked is 0, 1, 2 and so on, and the lambda looks up the offcut itself.
    std::vector<std::size_t> numbers(offcuts.size());
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        numbers[k] = k;
    }
    out += ",\n      \"offcuts\": ";
    AppendArray(out, numbers, [&](std::string& o, std::size_t k) {
        const NewOffcut& offcut = offcuts[k];
        o += "{\"pane\": ";
        AppendInteger(o, offcut.pane);
        o += ", \"left\": ";
        AppendFloat(o, offcut.left);
        o += ", \"top\": ";
        AppendFloat(o, offcut.top);
        o += ", \"width\": ";
        AppendFloat(o, offcut.width);
        o += ", \"height\": ";
        AppendFloat(o, offcut.height);
        o += ", \"id\": ";
        // Ids count from 1: the offcut at position 0 gets NewOffcutId(1). FormatSummary numbers
        // its offcuts the same way, so both outputs name the same piece alike; change them
        // together.
        AppendString(o, NewOffcutId(k + 1));
        o += "}";
    });
}

// Writes a node's rectangle as a corner and a size, worked out from its edges. The "order" key
// appears on part nodes alone, so readers must not expect it on the other kinds.
void AppendCutNode(std::string& out, const CutNode& node) {
    out += "{\"pane\": ";
    AppendInteger(out, node.pane);
    out += ", \"depth\": ";
    AppendInteger(out, node.depth);
    out += ", \"left\": ";
    AppendFloat(out, node.left);
    out += ", \"top\": ";
    AppendFloat(out, node.top);
    out += ", \"width\": ";
    AppendFloat(out, node.right - node.left);
    out += ", \"height\": ";
    AppendFloat(out, node.bottom - node.top);
    out += ", \"kind\": \"";
    out += CutNodeKindName(node.kind);
    out += "\"";
    if (node.kind == CutNodeKind::Part) {
        out += ", \"order\": ";
        AppendInteger(out, node.order);
    }
    out += "}";
}

// Serves both the JSON rules and RulesSentence, so a changed word shows up in both. The switch has
// no default, which lets a compiler warn when an enumerator is added; Any leaves the switch and
// gets the final return.
const char* FirstCutName(FirstCut first) {
    switch (first) {
    case FirstCut::Vertical:
        return "vertical";
    case FirstCut::Horizontal:
        return "horizontal";
    case FirstCut::Any:
        break;
    }
    return "any";
}

// The rules of the cutting table that are on, and the parts' stacks if any.
void AppendTableRules(std::string& out, const CuttingJob& job) {
    const TableRules& table = job.Table();
    // The keys are gathered apart from the output so that the key lambda can tell by their
    // emptiness whether a comma is due. With stages 3 and a trimming cut the result is {"stages":
    // 3, "trimCut": true}; with no rule on it is {}.
    std::string keys;
    const auto key = [&](const char* name) {
        keys += keys.empty() ? "\"" : ", \"";
        keys += name;
        keys += "\": ";
    };
    // Zero stands for a rule that is off, here and for the strip, distance and waste limits below.
    // Such a rule is left out, not written as 0.
    if (table.stages != 0) {
        key("stages");
        AppendInteger(keys, table.stages);
    }
    if (table.firstCut != FirstCut::Any) {
        key("firstCut");
        keys += "\"";
        keys += FirstCutName(table.firstCut);
        keys += "\"";
    }
    if (table.trimCut) {
        key("trimCut");
        keys += "true";
    }
    if (table.stripMin != 0) {
        key("stripMin");
        AppendFloat(keys, table.stripMin);
    }
    if (table.stripMax != 0) {
        key("stripMax");
        AppendFloat(keys, table.stripMax);
    }
    if (table.minCutDistance != 0) {
        key("minCutDistance");
        AppendFloat(keys, table.minCutDistance);
    }
    if (table.minWaste != 0) {
        key("minWaste");
        AppendFloat(keys, table.minWaste);
    }
    if (table.stockInOrder) {
        key("sheetsInOrder");
        keys += "true";
    }
    if (job.HasStacks()) {
        key("stacks");
        std::vector<int> orders;
        // Part orders run from 1 to PartCount(), hence the inclusive bound. Parts outside a stack
        // are skipped, so the array can be shorter than the parts list.
        for (std::size_t k = 1; k <= job.PartCount(); ++k) {
            if (job.StackOf(static_cast<int>(k)).InStack()) {
                orders.push_back(static_cast<int>(k));
            }
        }
        AppendArray(keys, orders, [&](std::string& o, int order) {
            const StackPlace place = job.StackOf(order);
            o += "{\"order\": ";
            AppendInteger(o, order);
            o += ", \"stack\": ";
            AppendInteger(o, place.stack);
            o += ", \"sequence\": ";
            AppendInteger(o, place.sequence);
            o += "}";
        });
    }
    out += "{" + keys + "}";
}

// Counts and positions are std::size_t, which AppendInteger would narrow to int. Being a plain
// function of the right shape, it can also be passed to AppendArray, as AppendCut does.
void AppendIndex(std::string& out, std::size_t value) {
    out += std::to_string(value);
}

// One layout serves a whole plan and a single pane; AppendDetails calls it for both, so a key
// added here appears at both levels.
void AppendFigures(std::string& out, const YieldFigures& figures) {
    out += "{\"paneArea\": ";
    AppendDouble(out, figures.paneArea);
    out += ", \"partsArea\": ";
    AppendDouble(out, figures.partsArea);
    out += ", \"yieldPercent\": ";
    AppendDouble(out, figures.yieldPercent);
    out += ", \"wasteArea\": ";
    AppendDouble(out, figures.wasteArea);
    out += ", \"cuttable\": ";
    out += Bool(figures.cuttable);
    out += ", \"cutCount\": ";
    AppendIndex(out, figures.cutCount);
    out += ", \"cutLength\": ";
    AppendDouble(out, figures.cutLength);
    out += ", \"largestScrap\": ";
    AppendDouble(out, figures.largestScrap);
    out += ", \"significantScraps\": ";
    AppendIndex(out, figures.significantScraps);
    out += "}";
}

const char* DirectionName(CutDirection direction) {
    return direction == CutDirection::Vertical ? "vertical" : "horizontal";
}

// Piece, the kind with no more specific name, leaves the switch and gets the final return.
// AppendPiece bypasses these names when it writes the whole pane.
const char* KindName(CutPieceKind kind) {
    switch (kind) {
    case CutPieceKind::Part:
        return "part";
    case CutPieceKind::Scrap:
        return "scrap";
    case CutPieceKind::Waste:
        return "waste";
    case CutPieceKind::Piece:
        break;
    }
    return "piece";
}

// Positions and lengths are doubles here, so they are written with 17 digits, unlike the 9 of the
// float edges in scraps and placements.
void AppendCut(std::string& out, const Cut& cut) {
    out += "{\"number\": ";
    AppendInteger(out, cut.number);
    out += ", \"level\": ";
    AppendInteger(out, cut.level);
    out += ", \"direction\": \"";
    out += DirectionName(cut.direction);
    out += "\", \"position\": ";
    AppendDouble(out, cut.position);
    out += ", \"start\": ";
    AppendDouble(out, cut.start);
    out += ", \"end\": ";
    AppendDouble(out, cut.end);
    out += ", \"length\": ";
    AppendDouble(out, cut.length);
    out += ", \"piece\": ";
    AppendIndex(out, cut.piece);
    out += ", \"freed\": ";
    AppendArray(out, cut.freed, AppendIndex);
    out += "}";
}

// `pane`: the piece is written as the whole pane, whatever it holds.
void AppendPiece(std::string& out, const CutPiece& piece, const Solution& plan, bool pane = false) {
    out += "{\"kind\": \"";
    out += pane ? "pane" : KindName(piece.kind);
    out += "\", \"left\": ";
    AppendDouble(out, piece.rect.left);
    out += ", \"top\": ";
    AppendDouble(out, piece.rect.top);
    out += ", \"right\": ";
    AppendDouble(out, piece.rect.right);
    out += ", \"bottom\": ";
    AppendDouble(out, piece.rect.bottom);
    out += ", \"index\": ";
    // A pane entry always has index 0, even when the same piece is a part whose real index is
    // written in its second entry.
    AppendIndex(out, pane ? 0 : piece.index);
    out += ", \"order\": ";
    // For a part, the index points into plan.placements, where the order is found. The bounds test
    // comes before the lookup in the same condition, so an index past the end gives 0. Scraps,
    // waste, plain pieces and the pane entry get 0 as well; part orders start at 1, so 0 means no
    // part.
    AppendInteger(out,
                  !pane && piece.kind == CutPieceKind::Part && piece.index < plan.placements.size()
                      ? plan.placements[piece.index].order
                      : 0);
    out += ", \"level\": ";
    AppendInteger(out, piece.level);
    out += ", \"freedByCut\": ";
    AppendInteger(out, piece.freedByCut);
    out += ", \"cuts\": ";
    AppendArray(out, piece.cuts, AppendInteger);
    out += "}";
}

// pieces[0] is the whole pane. When one part (or scrap) fills it, the tree has that piece
// alone, held by the part: it is written as the pane and once more as the part, freed by no
// cut, so that every part of the pane is one of its pieces of kind "part".
void AppendPieces(std::string& out, const PaneCutTree& tree, const Solution& plan) {
    // Leaves before front() is called, which is undefined on an empty vector.
    if (tree.pieces.empty()) {
        out += "[]";
        return;
    }
    out += "[ ";
    AppendPiece(out, tree.pieces.front(), plan, true);
    const CutPieceKind whole = tree.pieces.front().kind;
    if (whole == CutPieceKind::Part || whole == CutPieceKind::Scrap) {
        out += ", ";
        AppendPiece(out, tree.pieces.front(), plan);
    }
    // Starts at 1 because the root is already written. When the root is neither part nor scrap it
    // was written once, so each piece has the same position in the JSON array as in tree.pieces.
    for (std::size_t i = 1; i < tree.pieces.size(); ++i) {
        out += ", ";
        AppendPiece(out, tree.pieces[i], plan);
    }
    out += " ]";
}

// The text made so far goes to the sink once it has grown past this, and at the end: a job
// can print tens of thousands of plans, hundreds of megabytes with their details.
constexpr std::size_t kChunk = 1 << 20;

// Hands the text over to the sink when it is long (or `end`) and empties it; false once the
// sink refused it.
bool Pass(std::string& out, const ReportSink& sink, bool end = false) {
    // The test is made between plans, not inside them, so a piece handed over can exceed the
    // 1,048,576 bytes of kChunk by the length of a plan. With `end` set, even a short remainder
    // goes out.
    if (out.size() < kChunk && !end) {
        return true;
    }
    // The text is cleared right after the call, even on a refusal, so a sink must use or copy what
    // it gets before it returns.
    const bool written = sink(out);
    out.clear();
    return written;
}

// The cut trees and figures of every plan, one entry a plan in the order of "solutions", each
// worked out when it is written.
bool AppendDetails(std::string& out, const CalculationReport& report, const ReportSink& sink) {
    // Opens with a comma because the plain text before it ends after a complete value and a
    // newline. WriteJson still adds the closing brace of the whole document afterwards.
    out += "  , \"details\": [";
    for (std::size_t i = 0; i < report.solutions.size(); ++i) {
        if (!Pass(out, sink)) {
            return false;
        }
        const Solution& plan = report.solutions[i];
        // JSON writes its numbers as numbers: the display format is never read.
        const WorkedPlan worked(report.job, plan, DimensionFormat::Decimal);
        const std::vector<PaneCutTree>& trees = worked.trees;
        const PlanFigures& figures = worked.figures;
        out += i == 0 ? "\n" : ",\n";
        out += "    { \"figures\": ";
        AppendFigures(out, figures.plan);
        out += ",\n      \"panes\": [";
        for (std::size_t k = 0; k < trees.size(); ++k) {
            const PaneCutTree& tree = trees[k];
            out += k == 0 ? "\n" : ",\n";
            out += "        { \"pane\": ";
            AppendInteger(out, tree.pane);
            out += ", \"cuttable\": ";
            out += Bool(tree.cuttable);
            out += ", \"fault\": ";
            AppendString(out, tree.fault);
            out += ", \"levels\": ";
            AppendInteger(out, tree.levels);
            out += ",\n          \"figures\": ";
            // Figures and trees are read in step: figures.panes[k] belongs to trees[k], so the two
            // lists need the same order and length.
            AppendFigures(out, figures.panes[k]);
            out += ",\n          \"cuts\":   ";
            AppendArray(out, tree.cuts, AppendCut);
            out += ",\n          \"pieces\": ";
            AppendPieces(out, tree, plan);
            out += " }";
        }
        // Without panes the bracket closes on the same line, giving "[]"; otherwise it goes on a
        // line of its own. The closing of the plans below works the same way.
        out += trees.empty() ? "] }" : "\n      ] }";
    }
    out += report.solutions.empty() ? "]\n" : "\n  ]\n";
    return true;
}

} // namespace

// Builds a readable list of the rules in force, joined by commas: stages 3 with a trimming cut
// gives "at most 3 stages, a trimming cut". The result is empty when nothing applies. It covers
// flaws as well, which AppendTableRules does not write, so a new rule has to be considered in both
// places.
std::string RulesSentence(const CuttingJob& job, DimensionFormat format) {
    const auto Dim = [&](float value) { return FormatDimension(value, format); };
    const TableRules& table = job.Table();
    std::vector<std::string> rules;
    if (table.stages != 0) {
        rules.push_back("at most " + std::to_string(table.stages) + " stages");
    }
    if (table.firstCut != FirstCut::Any) {
        rules.push_back(std::string("the first cut ") + FirstCutName(table.firstCut));
    }
    if (table.trimCut) {
        rules.push_back("a trimming cut");
    }
    // Both limits are tested first so that they merge into one phrase; the branches after it then
    // know that only one of them is set.
    if (table.stripMin != 0 && table.stripMax != 0) {
        rules.push_back("strips " + Dim(table.stripMin) + " to " + Dim(table.stripMax) + " wide");
    } else if (table.stripMin != 0) {
        rules.push_back("strips at least " + Dim(table.stripMin) + " wide");
    } else if (table.stripMax != 0) {
        rules.push_back("strips at most " + Dim(table.stripMax) + " wide");
    }
    if (table.minCutDistance != 0) {
        rules.push_back("stage-2 cuts at least " + Dim(table.minCutDistance) + " apart");
    }
    if (table.minWaste != 0) {
        rules.push_back("waste at least " + Dim(table.minWaste));
    }
    if (table.stockInOrder) {
        rules.push_back("sheets in the stock's order");
    }
    // Stacks and flaws are properties of the job's parts and stock, not of the table, so they are
    // asked of the job.
    if (job.HasStacks()) {
        rules.push_back("parts off the table in their stacks' order");
    }
    if (job.HasFlaws()) {
        rules.push_back("parts clear of the sheets' flaws");
    }
    std::string sentence;
    for (const std::string& rule : rules) {
        sentence += (sentence.empty() ? "" : ", ") + rule;
    }
    return sentence;
}

// Returns false as soon as the sink refuses a piece, and then the text already delivered is an
// unfinished document. The stock and rules keys are present only for jobs that have them, so a job
// with neither keeps the plain form.
bool WriteJson(const CalculationReport& report, const ReportOptions& options,
               const ReportSink& sink) {
    const bool stockList = report.job.HasStockList();
    const bool tableRules = report.job.HasTableRules();
    std::string out = "{\n";
    // About what a part, a scrap and a placement take, up to a chunk and a little more, so
    // that the text grows once.
    std::size_t pieces = report.job.PartCount();
    for (const Solution& solution : report.solutions) {
        pieces += solution.scraps.size() + solution.placements.size();
    }
    // Allows 256 bytes and about 100 for each piece: 5 parts and one plan with 5 placements and 3
    // scraps make 13 pieces and 1,556 bytes. The cap is 1,310,720 bytes, a quarter over kChunk,
    // since the text is emptied whenever it passes kChunk.
    out.reserve(std::min(256 + 100 * pieces, kChunk + kChunk / 4));
    out += "  \"mainWidth\": ";
    AppendFloat(out, report.job.MainPane().width);
    out += ", \"mainHeight\": ";
    AppendFloat(out, report.job.MainPane().height);
    out += ", \"sawWidth\": ";
    AppendFloat(out, report.job.SawWidth());
    out += ",\n";
    out += "  \"parts\": ";
    AppendArray(out, report.job.Parts(), AppendPart);
    out += ",\n";
    // Both counts come from the optimizer's state and are not taken from the length of the array
    // that follows.
    out += "  \"paneCount\": " + std::to_string(report.state.bestPaneCount) +
           ", \"solutionCount\": " + std::to_string(report.state.solutionCount) + ",\n";
    out += "  \"solutions\": [";
    for (std::size_t i = 0; i < report.solutions.size(); ++i) {
        // Checked before a plan is begun, so the buffer holds finished plans whenever it is handed
        // over.
        if (!Pass(out, sink)) {
            return false;
        }
        const Solution& solution = report.solutions[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    { \"scraps\":     ";
        AppendArray(out, solution.scraps, AppendScrap);
        out += ",\n      \"placements\": ";
        AppendArray(out, solution.placements, AppendPlacement);
        if (stockList) {
            AppendStockOfPlan(out, report.job, solution);
        }
        if (tableRules) {
            out += ",\n      \"cutTree\": ";
            AppendArray(out, solution.cutTree, AppendCutNode);
        }
        out += " }";
    }
    out += report.solutions.empty() ? "]" : "\n  ]";
    if (stockList) {
        out += ",\n  \"stock\": ";
        AppendArray(out, report.job.Stock(), AppendStockKind);
    }
    if (tableRules) {
        out += ",\n  \"rules\": ";
        AppendTableRules(out, report.job);
    }
    out += "\n";
    if (options.details) {
        // After the plain text up to its closing brace, byte for byte: a reader of the plain
        // form may take the detailed one by its prefix.
        if (!AppendDetails(out, report, sink)) {
            return false;
        }
    }
    out += "}\n";
    // Sends whatever is left, however short, and the sink's answer to this last piece becomes the
    // result.
    return Pass(out, sink, true);
}

// The sink here accepts every piece, so WriteJson cannot stop early and its result needs no check.
// The whole document is held in memory; for large jobs WriteJson with a real sink avoids that.
std::string FormatJson(const CalculationReport& report, const ReportOptions& options) {
    std::string text;
    WriteJson(report, options, [&](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

// pBest may be null. It is used only when details are asked for, and must then have been worked
// out from the first solution of this report, since its trees and figures are printed beside that
// plan's placements. A caller that already has it saves the work being done again here.
std::string FormatSummary(const CalculationReport& report, const ReportOptions& options,
                          const WorkedPlan* pBest) {
    const auto Dim = [&](double value) { return FormatDimension(value, options.format); };
    const CuttingJob& job = report.job;
    const OptimizerState& state = report.state;
    const std::size_t parts = job.PartCount();
    const bool stockList = job.HasStockList();
    // Hides the KindName for cut pieces inside this function. A kind without an id is named by its
    // size alone.
    const auto KindName = [&](const StockKind& kind) {
        return (kind.id.empty() ? std::string() : kind.id + ", ") + Dim(kind.width) + " x " +
               Dim(kind.height);
    };
    std::string out;
    if (stockList) {
        const std::size_t kinds = job.Stock().size();
        out = "Stock of " + std::to_string(kinds) + (kinds == 1 ? " kind" : " kinds") +
              ", saw width " + Dim(job.SawWidth()) + ", " + std::to_string(parts) +
              (parts == 1 ? " part\n" : " parts\n");
    } else {
        out = "Main pane " + Dim(job.MainPane().width) + " x " + Dim(job.MainPane().height) +
              ", saw width " + Dim(job.SawWidth()) + ", " + std::to_string(parts) +
              (parts == 1 ? " part\n" : " parts\n");
    }
    if (job.HasTableRules()) {
        out += "Rules: " + RulesSentence(job, options.format) + "\n";
    }
    const int panes = state.bestPaneCount;
    const int plans = state.solutionCount;
    out += std::to_string(plans) + (plans == 1 ? " plan" : " equally good plans") + " with " +
           std::to_string(panes) +
           (stockList ? (panes == 1 ? " sheet" : " sheets")
                      : (panes == 1 ? " main pane" : " main panes")) +
           " and " + std::to_string(state.bestScrapCount) +
           (state.bestScrapCount == 1 ? " significant scrap (area above "
                                      : " significant scraps (area above ") +
           FormatDecimal(job.ScrapThreshold()) + ")\n";
    // The headline is complete without any plan, but everything below needs the first one, and
    // front() on an empty vector is undefined.
    if (report.solutions.empty()) {
        return out;
    }

    const Solution& best = report.solutions.front();
    // A plan cut by a table's rules numbers its cuts by stage.
    const bool ownTrees = job.HasTableRules() && !best.cutTree.empty();
    // Declared outside the block because pBest points into it until the function ends. It stays
    // empty when the caller supplied a plan or no details are wanted.
    std::optional<WorkedPlan> ownBest;
    if (options.details && pBest == nullptr) {
        ownBest.emplace(job, best, options.format);
        pBest = &*ownBest;
    }
    out += "Plan 1 (the best):\n";
    if (stockList) {
        out += "  Cost " + FormatGeneral(PlanCost(job, best), 12) + "\n";
    }
    // Panes count from 1. The placements and scraps are scanned in full for each pane, so they
    // need not be sorted by pane; within a pane they keep the plan's order.
    for (int pane = 1; pane <= panes; ++pane) {
        out += "  Pane " + std::to_string(pane) +
               (stockList ? ": " + KindName(job.StockOfPane(best, pane)) : std::string()) + "\n";
        for (const Placement& p : best.placements) {
            if (p.pane != pane) {
                continue;
            }
            const auto [width, height] = PlacedSizeOf(job, p);
            out += "    part " + std::to_string(p.order) + ": " + Dim(width) + " x " + Dim(height) +
                   " at x " + Dim(p.left) + ", y " + Dim(p.top) + (p.asEntered ? "" : " (turned)") +
                   "\n";
        }
        for (const Scrap& s : best.scraps) {
            if (s.pane != pane) {
                continue;
            }
            const bool significant = IsSignificant(s, job.ScrapThreshold());
            // The last sheet's residual goes back to the rack: it is no waste.
            const bool residual =
                std::any_of(best.cutTree.begin(), best.cutTree.end(), [&](const CutNode& node) {
                    // Edges are compared exactly, without tolerance, so a scrap counts as residual
                    // only if its floats equal those of the node. With an empty cut tree nothing
                    // matches. The residual label takes precedence over the significant one.
                    return node.kind == CutNodeKind::Residual && node.pane == s.pane &&
                           node.left == s.left && node.top == s.top && node.right == s.right &&
                           node.bottom == s.bottom;
                });
            out += "    scrap " + Dim(s.right - s.left) + " x " + Dim(s.bottom - s.top) + " at x " +
                   Dim(s.left) + ", y " + Dim(s.top) +
                   (residual      ? " (residual)"
                    : significant ? " (significant)"
                                  : "") +
                   "\n";
        }
        // Past this point pBest is known to be set, because the details branch above filled it
        // when the caller did not.
        if (!options.details) {
            continue;
        }
        // The lists start at 0 while panes start at 1, so pane 1 reads trees[0]. The worked plan
        // must have its trees in pane order and at least as many as state.bestPaneCount.
        const PaneCutTree& tree = pBest->trees[static_cast<std::size_t>(pane - 1)];
        if (!tree.cuttable) {
            out += "    no through cuts free its pieces: " + tree.fault + "\n";
        }
        for (const Cut& cut : tree.cuts) {
            // A vertical cut lies at an x and runs along y; a horizontal one the other way round.
            // Position 400 from 0 to 600 reads as x 400, y 0 to 600 when vertical and as y 400, x
            // 0 to 600 when horizontal.
            const bool vertical = cut.direction == CutDirection::Vertical;
            out += "    cut " + std::to_string(cut.number) + (ownTrees ? " (stage " : " (level ") +
                   std::to_string(cut.level) +
                   "): " + (vertical ? "vertical at x " : "horizontal at y ") + Dim(cut.position) +
                   (vertical ? ", y " : ", x ") + Dim(cut.start) + " to " + Dim(cut.end) + "\n";
        }
        out += "    " +
               SummaryFiguresSentence(pBest->figures.panes[static_cast<std::size_t>(pane - 1)],
                                      options.format) +
               "\n";
    }
    if (stockList) {
        // Counted up before use, so the first offcut is number 1, matching the ids in the JSON as
        // both walk the list from NewOffcutsOf in order.
        std::size_t number = 0;
        for (const NewOffcut& offcut : NewOffcutsOf(job, best)) {
            out += "  keep offcut " + NewOffcutId(++number) + ": " + Dim(offcut.width) + " x " +
                   Dim(offcut.height) + " on pane " + std::to_string(offcut.pane) + " at x " +
                   Dim(offcut.left) + ", y " + Dim(offcut.top) + "\n";
        }
        if (!best.unplaced.empty()) {
            out += "  not placed, the stock runs out:";
            for (const std::int16_t order : best.unplaced) {
                out += " " + std::to_string(order);
            }
            out += "\n";
        }
    }
    if (options.details) {
        // Only the whole plan's totals are printed here; the figures of single panes already stand
        // under each pane. Areas are given to 12 significant digits, shorter than the 17 used in
        // JSON.
        const PlanFigures& figures = pBest->figures;
        out += "Plan 1: " + SummaryFiguresSentence(figures.plan, options.format) + "; parts " +
               FormatGeneral(figures.plan.partsArea, 12) + " of " +
               FormatGeneral(figures.plan.paneArea, 12) + ", waste " +
               FormatGeneral(figures.plan.wasteArea, 12) + "\n";
    }
    // Refers the reader to the JSON form only when the report holds plans that this summary leaves
    // out.
    if (report.solutions.size() > 1) {
        out += "Use --json to see all " + std::to_string(report.solutions.size()) + " plans.\n";
    }
    return out;
}

} // namespace lumisect
