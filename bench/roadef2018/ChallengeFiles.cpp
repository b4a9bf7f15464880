/*
 * Turns the semicolon-separated files of a cutting batch into a filled CuttingJob, and a plan's
 * cut tree back into text of the same form. ReadBatch reads the parameters first, because the
 * number and size of the sheets bound what the defect and item files may hold. The readers share
 * ReadLines and Row, which check the form of the file while the readers check the values; what
 * they refuse is thrown as a ChallengeError. Batch::itemIds links the two directions: it lies in
 * the order of the job's part rows, and SolutionText looks up the ids there by a part's order
 * number.
 */
#include "ChallengeFiles.h"

#include "optimizer/JobFill.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace lumisect::roadef {

namespace {

// The lines of a file, each without its line ending (LF or CRLF) and the first without a
// byte order mark. Blank lines at the end are dropped; one anywhere else is an error.
struct FileLines {
    // Kept with the lines so that a refusal can name the file.
    std::string path;
    std::vector<std::string> lines; // lines[0] is the header, line 1 of the file
};

// The line counts from 1, as editors show it. Being noreturn, it lets callers go on after a failed
// check without a return of their own.
[[noreturn]] void Fail(const std::string& path, std::size_t line, const std::string& what) {
    throw ChallengeError(path + ", line " + std::to_string(line) + ": " + what);
}

// On return there is at least the header, equal to the one given, and no line is blank. The steps
// build on each other: the CR goes first so that a line holding nothing else counts as blank, and
// the byte order mark goes before the header is compared.
FileLines ReadLines(const std::string& path, const std::string& header) {
    // Binary mode keeps the platform from translating line endings, so the CR is handled the same
    // way everywhere.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ChallengeError(path + ": cannot be opened");
    }
    FileLines file{path, {}};
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        file.lines.push_back(line);
    }
    if (!file.lines.empty() && file.lines.front().rfind("\xEF\xBB\xBF", 0) == 0) {
        file.lines.front().erase(0, 3);
    }
    while (!file.lines.empty() && file.lines.back().empty()) {
        file.lines.pop_back();
    }
    if (file.lines.empty()) {
        throw ChallengeError(path + ": is empty; the header \"" + header + "\" was expected");
    }
    if (file.lines.front() != header) {
        Fail(path, 1, "the header \"" + header + "\" was expected");
    }
    // The blank lines at the end are gone by now, so one found here has data after it. Index i is
    // line i + 1 of the file.
    for (std::size_t i = 1; i < file.lines.size(); ++i) {
        if (file.lines[i].empty()) {
            Fail(path, i + 1, "is blank");
        }
    }
    return file;
}

// getline gives no field after a final separator, so the empty one is added by hand: "5;0;" has
// the three fields "5", "0" and "". Without it a row with a blank last cell would seem one field
// short.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ';')) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ';') {
        fields.emplace_back();
    }
    return fields;
}

// One data line's fields, as many as the header names.
class Row {
public:
    // Throws unless the line has one field per name, which is why Text, Whole and Number can index
    // the fields without a check of their own.
    Row(const FileLines& file, std::size_t index, const std::vector<std::string>& names)
        : m_file(file), m_line(index + 1), m_names(names),
          m_fields(SplitFields(file.lines[index])) {
        if (m_fields.size() != names.size()) {
            Fail(m_file.path, m_line,
                 std::to_string(names.size()) + " fields were expected, it has " +
                     std::to_string(m_fields.size()));
        }
    }

    std::size_t Line() const { return m_line; }
    const std::string& Text(std::size_t field) const { return m_fields[field]; }

    // A whole number, written without a fraction.
    long long Whole(std::size_t field) const {
        const std::string& text = m_fields[field];
        // strtoll alone would skip leading blanks, take a plus sign and stop quietly at the first
        // other character. This lets "-12" pass and refuses "+5", " 5", "1.0", "1-2" and a lone
        // "-".
        const bool digits = !text.empty() &&
                            text.find_first_not_of("-0123456789") == std::string::npos &&
                            text.find('-', 1) == std::string::npos && text != "-";
        // Cleared because strtoll sets errno on overflow but does not reset it on success; an old
        // ERANGE would refuse a good number.
        errno = 0;
        const long long value = digits ? std::strtoll(text.c_str(), nullptr, 10) : 0;
        if (!digits || errno == ERANGE) {
            Fail(m_file.path, m_line, m_names[field] + " \"" + text + "\" is not a whole number");
        }
        return value;
    }

    // A number, with or without a fraction.
    double Number(std::size_t field) const {
        const std::string& text = m_fields[field];
        char* end = nullptr;
        // strtod skips leading blanks, so they are ruled out beforehand. The end pointer then
        // catches trailing text as in "12mm", and isfinite refuses "inf", "nan" and values too
        // large for a double. When starts is false, end stays null and is not used.
        const bool starts = !text.empty() && text.find_first_of(" \t") == std::string::npos;
        const double value = starts ? std::strtod(text.c_str(), &end) : 0;
        if (!starts || end != text.c_str() + text.size() || !std::isfinite(value)) {
            Fail(m_file.path, m_line, m_names[field] + " \"" + text + "\" is not a number");
        }
        return value;
    }

    // For the rules on values that the readers check themselves, so that their messages name the
    // file and line too.
    [[noreturn]] void Refuse(const std::string& what) const { Fail(m_file.path, m_line, what); }

private:
    // The file and the names are held by reference, so a row must not outlive either; the readers
    // declare both ahead of the loop that makes the rows.
    const FileLines& m_file;
    std::size_t m_line;
    const std::vector<std::string>& m_names;
    std::vector<std::string> m_fields;
};

// Builds the expected header from the same list that gives the field count and the names in
// messages, so the three cannot drift apart: {"NAME", "VALUE"} gives "NAME;VALUE".
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ";") + name;
    }
    return text;
}

// The rows may come in any order, but each known name must appear exactly once. Checks that
// compare or limit several values therefore wait until the whole file is read.
TableParameters ReadParameters(const std::string& path) {
    const std::vector<std::string> names = {"NAME", "VALUE"};
    const FileLines file = ReadLines(path, Joined(names));
    // Pairs each name with the member it fills, so one loop serves them all. A name added here
    // also becomes required, as the check for missing ones runs over the same list.
    const std::vector<std::pair<std::string, int TableParameters::*>> known = {
        {"nPlates", &TableParameters::plates},
        {"widthPlates", &TableParameters::plateWidth},
        {"heightPlates", &TableParameters::plateHeight},
        {"min1Cut", &TableParameters::min1Cut},
        {"max1Cut", &TableParameters::max1Cut},
        {"min2Cut", &TableParameters::min2Cut},
        {"minWaste", &TableParameters::minWaste}};
    TableParameters parameters;
    std::set<std::string> seen;
    for (std::size_t i = 1; i < file.lines.size(); ++i) {
        const Row row(file, i, names);
        const std::string& name = row.Text(0);
        auto found = known.begin();
        while (found != known.end() && found->first != name) {
            ++found;
        }
        if (found == known.end()) {
            row.Refuse("\"" + name + "\" is no parameter of the table");
        }
        if (!seen.insert(name).second) {
            row.Refuse(name + " is given twice");
        }
        const long long value = row.Whole(1);
        // The sheet count and sides start at 1, while the cut and waste limits may be 0. The upper
        // bound of 1000000 makes the cast to int below lossless.
        const bool positive = name == "nPlates" || name == "widthPlates" || name == "heightPlates";
        if (value < (positive ? 1 : 0) || value > 1000000) {
            row.Refuse(name + " " + std::to_string(value) + " is out of range");
        }
        parameters.*(found->second) = static_cast<int>(value);
    }
    for (const auto& [name, member] : known) {
        if (seen.count(name) == 0) {
            throw ChallengeError(path + ": " + name + " is missing");
        }
    }
    if (parameters.plates > kMaxPanes) {
        throw ChallengeError(path + ": nPlates " + std::to_string(parameters.plates) +
                             " is more sheets than a plan can have (" + std::to_string(kMaxPanes) +
                             ")");
    }
    if (parameters.max1Cut < parameters.min1Cut) {
        throw ChallengeError(path + ": max1Cut is less than min1Cut");
    }
    return parameters;
}

// Returns one list per sheet, indexed by PLATE_ID from 0; a sheet without defects keeps an empty
// list, so ReadBatch can index it by any plate number.
std::vector<std::vector<Flaw>> ReadDefects(const std::string& path,
                                           const TableParameters& parameters) {
    const std::vector<std::string> names = {"DEFECT_ID", "PLATE_ID", "X", "Y", "WIDTH", "HEIGHT"};
    const FileLines file = ReadLines(path, Joined(names));
    std::vector<std::vector<Flaw>> flaws(static_cast<std::size_t>(parameters.plates));
    std::set<long long> ids;
    for (std::size_t i = 1; i < file.lines.size(); ++i) {
        const Row row(file, i, names);
        const long long id = row.Whole(0);
        if (!ids.insert(id).second) {
            row.Refuse("DEFECT_ID " + std::to_string(id) + " is given twice");
        }
        const long long plate = row.Whole(1);
        if (plate < 0 || plate >= parameters.plates) {
            row.Refuse("PLATE_ID " + std::to_string(plate) + " is no sheet (0 to " +
                       std::to_string(parameters.plates - 1) + ")");
        }
        const double x = row.Number(2);
        const double y = row.Number(3);
        const double width = row.Number(4);
        const double height = row.Number(5);
        // Checked in double, before the edges are narrowed to float. A defect may touch the far
        // edge: x 5990 with width 10 passes on a sheet 6000 wide. A width or height of 0 passes
        // too.
        if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > parameters.plateWidth ||
            y + height > parameters.plateHeight) {
            row.Refuse("the defect is not on its sheet");
        }
        // A Flaw holds edges, not sizes: x 100 and width 20 become left 100 and right 120. Y is
        // taken as the top edge unchanged, and SolutionText writes top as Y again, so both files
        // share one direction.
        flaws[static_cast<std::size_t>(plate)].push_back(
            Flaw{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
                 static_cast<float>(y + height)});
    }
    return flaws;
}

// The switch has no default, so compilers can warn when a new status lacks a text; the return
// after it covers values that are not enumerators.
const char* FillStatusText(FillStatus status) {
    switch (status) {
    case FillStatus::Filled:
        return "filled";
    case FillStatus::TooManyParts:
        return "too many parts";
    case FillStatus::SideNotAboveZero:
        return "a part side not above 0";
    case FillStatus::SideTooSmall:
        return "a part side too small";
    case FillStatus::StockRefused:
        return "a sheet was refused";
    case FillStatus::PartFitsNoStock:
        return "a part fits no sheet";
    case FillStatus::RuleNotValid:
        return "a table rule is not valid";
    case FillStatus::PartBreaksRule:
        return "a part breaks a table rule";
    }
    return "refused";
}

} // namespace

Batch ReadBatch(const std::string& dir, const std::string& name) {
    // An empty dir stays empty, which makes the paths relative to the current directory; "data"
    // and "data/" both give "data/".
    const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    Batch batch;
    batch.parameters = ReadParameters(base + "global_param.csv");
    const TableParameters& parameters = batch.parameters;
    std::vector<std::vector<Flaw>> flaws = ReadDefects(base + name + "_defects.csv", parameters);

    const std::string path = base + name + "_batch.csv";
    const std::vector<std::string> names = {"ITEM_ID", "LENGTH_ITEM", "WIDTH_ITEM", "STACK",
                                            "SEQUENCE"};
    const FileLines file = ReadLines(path, Joined(names));
    if (file.lines.size() < 2) {
        throw ChallengeError(path + ": holds no item");
    }
    if (file.lines.size() - 1 > static_cast<std::size_t>(kMaxParts)) {
        throw ChallengeError(path + ": more items than a job can have (" +
                             std::to_string(kMaxParts) + ")");
    }
    std::vector<PartRow> rows;
    std::set<long long> ids;
    std::set<std::pair<long long, long long>> places;
    for (std::size_t i = 1; i < file.lines.size(); ++i) {
        const Row row(file, i, names);
        const long long id = row.Whole(0);
        // Ids share the TYPE column of the solution with the negative codes of NodeType, so an id
        // below 0 could be taken for one of them.
        if (id < 0) {
            row.Refuse("ITEM_ID " + std::to_string(id) + " is below 0");
        }
        if (!ids.insert(id).second) {
            row.Refuse("ITEM_ID " + std::to_string(id) + " is given twice");
        }
        const long long length = row.Whole(1);
        const long long width = row.Whole(2);
        if (length <= 0 || width <= 0) {
            row.Refuse("the item's sides must be above 0");
        }
        // Items may turn, so the longer side is held against the sheet's longer side and the
        // shorter against its shorter. On a 6000 x 3210 sheet, 3000 x 5000 passes, but 3500 x 3300
        // is refused because 3300 exceeds 3210.
        const long long longer = std::max(length, width);
        const long long shorter = std::min(length, width);
        if (longer > std::max(parameters.plateWidth, parameters.plateHeight) ||
            shorter > std::min(parameters.plateWidth, parameters.plateHeight)) {
            row.Refuse("item " + std::to_string(id) + " (" + std::to_string(length) + " x " +
                       std::to_string(width) + ") fits no sheet either way round");
        }
        const long long stack = row.Whole(3);
        const long long sequence = row.Whole(4);
        // The upper bound keeps both numbers within int, to which they are cast below.
        if (stack < 0 || stack > 1000000000 || sequence < 0 || sequence > 1000000000) {
            row.Refuse("STACK and SEQUENCE must be from 0 to 1000000000");
        }
        // Two items at one place of a stack would have no order between them. Gaps in the sequence
        // numbers are accepted.
        if (!places.insert({stack, sequence}).second) {
            row.Refuse("stack " + std::to_string(stack) + " has SEQUENCE " +
                       std::to_string(sequence) + " twice");
        }
        // Pushed together with the row, so that the item of row n is itemIds[n]. Skipping or
        // sorting one list without the other would put wrong ids into the solution.
        batch.itemIds.push_back(id);
        rows.push_back(PartRow{static_cast<float>(length), static_cast<float>(width), true,
                               StackPlace{static_cast<int>(stack), static_cast<int>(sequence)}});
    }

    std::vector<StockKind> stock;
    // Each sheet is a kind of its own with quantity 1, because its flaws differ from those of the
    // others. Its id is the PLATE_ID, which SolutionText writes back, and the order of the kinds
    // is that of the plate numbers.
    for (int plate = 0; plate < parameters.plates; ++plate) {
        StockKind sheet;
        sheet.id = std::to_string(plate);
        sheet.width = static_cast<float>(parameters.plateWidth);
        sheet.height = static_cast<float>(parameters.plateHeight);
        sheet.quantity = 1;
        sheet.cost = static_cast<double>(parameters.plateWidth) * parameters.plateHeight;
        sheet.flaws = std::move(flaws[static_cast<std::size_t>(plate)]);
        stock.push_back(std::move(sheet));
    }
    // The stages, the vertical first cut, the trim cut and the fixed sheet order are the same for
    // every batch; the four limits come from the parameter file.
    TableRules table;
    table.stages = 3;
    table.firstCut = FirstCut::Vertical;
    table.trimCut = true;
    table.stripMin = static_cast<float>(parameters.min1Cut);
    table.stripMax = static_cast<float>(parameters.max1Cut);
    table.minCutDistance = static_cast<float>(parameters.min2Cut);
    table.minWaste = static_cast<float>(parameters.minWaste);
    table.stockInOrder = true;
    JobSettings settings;
    // Cuts take no width, so pieces with whole sides can lie edge to edge on whole coordinates,
    // which WholeEdge demands later.
    settings.rules.sawWidth = 0;
    settings.rules.table = table;
    settings.stock = std::move(stock);
    const FillResult fill = FillJob(rows, settings, batch.job, batch.state);
    if (fill.status != FillStatus::Filled) {
        throw ChallengeError(path + ": the job was refused: " + FillStatusText(fill.status));
    }
    return batch;
}

namespace {

// Throws on a fraction instead of rounding, since rounded edges could shift a piece or change its
// size. The isfinite test is needed because floor of infinity equals infinity and would pass the
// comparison.
long long WholeEdge(float edge, std::size_t node) {
    if (!std::isfinite(edge) || std::floor(edge) != edge) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(edge));
        throw ChallengeError("node " + std::to_string(node) +
                             " of the plan's cut tree has an edge at " + text +
                             ", not a whole number");
    }
    return static_cast<long long>(edge);
}

// The codes -1 to -3 go into the file as they are. -4 marks a part and is replaced by the item's
// id in SolutionText. Orders count from 1, so the range check here is what makes the lookup at
// order - 1 valid.
int NodeType(const Batch& batch, const CutNode& node, std::size_t index) {
    switch (node.kind) {
    case CutNodeKind::Piece:
        return -2;
    case CutNodeKind::Waste:
        return -1;
    case CutNodeKind::Residual:
        return -3;
    case CutNodeKind::Part:
        break;
    }
    if (node.order < 1 || static_cast<std::size_t>(node.order) > batch.itemIds.size()) {
        throw ChallengeError("node " + std::to_string(index) + " of the plan's cut tree is part " +
                             std::to_string(node.order) + ", which the batch does not have");
    }
    return -4;
}

} // namespace

// Expects each pane's nodes with a parent ahead of its children, and uses a node's index in
// cutTree as its NODE_ID. A tree that breaks this order throws, so no partial text is returned.
std::string SolutionText(const Batch& batch, const Solution& plan) {
    if (plan.cutTree.empty()) {
        throw ChallengeError("the plan has no cut tree of its own");
    }
    std::string text = "PLATE_ID;NODE_ID;X;Y;WIDTH;HEIGHT;TYPE;CUT;PARENT\n";
    std::vector<std::size_t> path; // the node ids from the pane's root down to the last node
    int pane = 0;
    std::string plate;
    for (std::size_t id = 0; id < plan.cutTree.size(); ++id) {
        const CutNode& node = plan.cutTree[id];
        std::string parent;
        if (node.depth == 0) {
            // pane starts at 0, so the first root must have pane 1 or higher and each later root a
            // higher one than the last; a second root for the same pane is refused.
            if (node.pane <= pane) {
                throw ChallengeError(
                    "node " + std::to_string(id) + " of the plan's cut tree is a root of pane " +
                    std::to_string(node.pane) + ", which comes after pane " + std::to_string(pane));
            }
            pane = node.pane;
            plate = batch.job.StockOfPane(plan, pane).id;
            path.assign(1, id);
        } else {
            // A node may be at most one level deeper than the one before it: after path {0, 1},
            // depth 2 is accepted and depth 3 refused. A tree that does not begin with a root
            // fails here too, as path is still empty.
            if (node.pane != pane || node.depth > path.size()) {
                throw ChallengeError("node " + std::to_string(id) +
                                     " of the plan's cut tree (pane " + std::to_string(node.pane) +
                                     ", depth " + std::to_string(node.depth) +
                                     ") has no parent before it");
            }
            // Cuts the path back to the node's ancestors, which leaves the parent last. With path
            // {0, 1, 4}, a node 5 of depth 1 leaves {0}, gets parent 0 and makes the path {0, 5}.
            path.resize(node.depth);
            parent = std::to_string(path.back());
            path.push_back(id);
        }
        const long long left = WholeEdge(node.left, id);
        const long long top = WholeEdge(node.top, id);
        const long long right = WholeEdge(node.right, id);
        const long long bottom = WholeEdge(node.bottom, id);
        const int type = NodeType(batch, node, id);
        const long long typeValue =
            type == -4 ? batch.itemIds[static_cast<std::size_t>(node.order - 1)] : type;
        // Width and height are differences of edges already known to be whole, so they are exact.
        // A root has no parent, and its line ends with the separator.
        text += plate + ";" + std::to_string(id) + ";" + std::to_string(left) + ";" +
                std::to_string(top) + ";" + std::to_string(right - left) + ";" +
                std::to_string(bottom - top) + ";" + std::to_string(typeValue) + ";" +
                std::to_string(node.depth) + ";" + parent + "\n";
    }
    return text;
}

// Writes beside the target and then renames, so that a failed write leaves an earlier file at path
// as it was. The temporary name is in the same directory, which keeps the rename within one file
// system.
void WriteFileWhole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the test because buffered text may reach the disk only now, and an error
        // such as a full disk shows up at that point.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            throw ChallengeError(path + ": cannot be written");
        }
    }
    std::error_code error;
    // The error_code form does not throw, which leaves room to remove the temporary file and
    // report a ChallengeError like the other failures.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        throw ChallengeError(path + ": cannot be written: " + error.message());
    }
}

// Takes the highest pane number in the cut tree, so a plan without a tree has 0 sheets.
int SheetsOfPlan(const Solution& plan) {
    int sheets = 0;
    for (const CutNode& node : plan.cutTree) {
        sheets = std::max(sheets, static_cast<int>(node.pane));
    }
    return sheets;
}

// The glass lost: the area of the sheets used, less the residual of the last one, less the parts.
// Two 6000 x 3210 sheets are 38520000; with a residual of 2000 x 3210 (6420000) and parts of
// 30000000 together, 2100000 remains. It subtracts every part of the job, so the figure presumes a
// plan that places them all.
double Objective(const Batch& batch, const Solution& plan) {
    const int sheets = SheetsOfPlan(plan);
    double objective = 0;
    for (int pane = 1; pane <= sheets; ++pane) {
        const StockKind& kind = batch.job.StockOfPane(plan, pane);
        objective += static_cast<double>(kind.width) * static_cast<double>(kind.height);
    }
    for (const CutNode& node : plan.cutTree) {
        // A residual on an earlier sheet is not subtracted and so counts as lost.
        if (node.kind == CutNodeKind::Residual && node.pane == sheets) {
            objective -= RectangleArea(node.top, node.left, node.right, node.bottom);
        }
    }
    for (const Part& part : batch.job.Parts()) {
        objective -= static_cast<double>(part.width) * static_cast<double>(part.height);
    }
    return objective;
}

} // namespace lumisect::roadef
