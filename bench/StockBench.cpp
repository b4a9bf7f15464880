// The least-cost search on one costed list: a part CSV (Width, Height, Quantity, Rotation) and
// a stock CSV (Width, Height, Quantity, Cost; a blank quantity is unlimited), solved with saw 0
// or the saw given. Prints one line: cost, seconds to the best plan, sound or the checker's
// reason, panes, parts left out, the cost's lower bound and whether the plan meets it.
//
//   stock_bench PARTS.csv STOCK.csv [--threads N] [--time-limit S] [--seed N] [--saw W]
//               [--iterations N] [--area-cost]
//
// --area-cost passes the stock's costs over: each kind costs its area ("least glass"). The
// line gives the area of the sheets the plan uses too.
#include "optimizer/JobFill.h"
#include "optimizer/PlanCheck.h"
#include "optimizer/Search.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lumisect;

// Splits at each comma with no notion of quotes, so a cell cannot hold a comma itself. A path that
// cannot be opened gives no rows, just as a file with a header alone does.
std::vector<std::vector<std::string>> ReadCsv(const char* path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        // A CRLF file leaves the CR on the line, where it would become part of the last cell:
        // "yes\r" would not compare equal to "yes" in the rotation column.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Tested before the blank line check, so the first line is dropped whatever it holds.
        if (header) {
            header = false;
            continue;
        }
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream cellsIn(line);
        std::string cell;
        while (std::getline(cellsIn, cell, ',')) {
            cells.push_back(cell);
        }
        // getline gives no cell after a final comma, so "3210,2250,," yields three cells in the
        // loop and the fourth, empty one here.
        if (!line.empty() && line.back() == ',') {
            cells.emplace_back();
        }
        rows.push_back(cells);
    }
    return rows;
}

} // namespace

// Exit codes: 2 for a wrong command line, 3 for a job that FillJob refuses, 4 when there is no
// plan, 0 otherwise. A plan that fails the check still ends with 0; the printed line tells of it.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: stock_bench PARTS.csv STOCK.csv [--threads N] "
                             "[--time-limit S] [--seed N] [--saw W] [--iterations N]\n");
        return 2;
    }
    unsigned threads = 4;
    double limit = 5;
    std::uint64_t seed = 1;
    std::uint64_t iterations = 0;
    float saw = 0;
    bool areaCost = false;
    // Each round takes a flag and its value, hence the step of two.
    for (int a = 3; a < argc; a += 2) {
        const std::string flag = argv[a];
        if (flag == "--area-cost") {
            areaCost = true;
            // This flag has no value, so stepping back one makes the loop advance by a single
            // argument.
            --a;
            continue;
        }
        if (a + 1 >= argc) {
            std::fprintf(stderr, "stock_bench: %s needs a value\n", flag.c_str());
            return 2;
        }
        const char* value = argv[a + 1];
        if (flag == "--threads") {
            threads = static_cast<unsigned>(std::atoi(value));
        } else if (flag == "--time-limit") {
            limit = std::atof(value);
        } else if (flag == "--seed") {
            seed = std::strtoull(value, nullptr, 10);
        } else if (flag == "--saw") {
            saw = static_cast<float>(std::atof(value));
        } else if (flag == "--iterations") {
            iterations = std::strtoull(value, nullptr, 10);
        } else {
            std::fprintf(stderr, "stock_bench: unknown argument %s\n", flag.c_str());
            return 2;
        }
    }
    std::vector<PartRow> rows;
    for (const auto& cells : ReadCsv(argv[1])) {
        // A blank or absent quantity means one part here, unlike in the stock file.
        const int quantity = cells.size() > 2 && !cells[2].empty() ? std::atoi(cells[2].c_str()) : 1;
        const bool turns = cells.size() > 3 && (cells[3] == "yes" || cells[3] == "1");
        // The job takes one row per piece, so a quantity of 3 becomes three equal rows and a
        // quantity of 0 none.
        for (int q = 0; q < quantity; ++q) {
            rows.push_back(PartRow{std::stof(cells[0]), std::stof(cells[1]), turns});
        }
    }
    std::vector<StockKind> stock;
    for (const auto& cells : ReadCsv(argv[2])) {
        StockKind kind;
        kind.width = std::stof(cells[0]);
        kind.height = std::stof(cells[1]);
        kind.quantity = cells.size() > 2 && !cells[2].empty() ? std::atoi(cells[2].c_str())
                                                               : kUnlimited;
        // The area stands in when --area-cost is given or the cell is blank or absent. It is
        // multiplied as double because a float holds whole numbers exactly only up to 16777216,
        // which a 6000 x 3210 sheet exceeds with 19260000.
        kind.cost = !areaCost && cells.size() > 3 && !cells[3].empty()
                        ? std::stod(cells[3])
                        : static_cast<double>(kind.width) * kind.height;
        // The size is read before the push, so the kinds are named S1, S2 and so on in the order
        // of the file's rows.
        kind.id = "S" + std::to_string(stock.size() + 1);
        stock.push_back(kind);
    }
    CuttingJob job;
    OptimizerState state;
    // The main pane's sides are given as 0 because the sheets come from the stock list.
    const FillResult fill = FillJob(rows, JobSettings{0, 0, {saw}, stock}, job, state);
    if (fill.status != FillStatus::Filled) {
        std::fprintf(stderr, "stock_bench: the job was refused (status %d)\n",
                     static_cast<int>(fill.status));
        return 3;
    }
    OptimizerParameters parameters;
    parameters.mode = SearchMode::FewestPanes;
    parameters.threads = threads;
    parameters.timeLimit = limit;
    parameters.seed = seed;
    parameters.iterationLimit = iterations;
    SolutionList plans;
    const OptimizerResult result = Optimize(job, state, plans, parameters);
    if (result.outcome != OptimizerOutcome::Completed || plans.empty()) {
        std::printf("no plan\n");
        return 4;
    }
    const Solution& plan = plans.front();
    const PlanCheck check = CheckPlan(job, plan);
    double area = 0;
    // Panes count from 1, and each one adds the full area of its sheet, however little of it the
    // parts cover.
    for (int pane = 1; pane <= PanesOfPlan(plan); ++pane) {
        const StockKind& kind = job.StockOfPane(plan, pane);
        area += static_cast<double>(kind.width) * kind.height;
    }
    // The step count is cast because std::uint64_t is not unsigned long long on every platform,
    // while %llu requires that type.
    std::printf("area %.6g cost %.6g to_best %.3f sound %s panes %d unplaced %zu bound %.6g proven %d "
                "steps %llu\n",
                area, PlanCost(job, plan), result.secondsToBest, check.Sound() ? "yes" : "no",
                PanesOfPlan(plan), plan.unplaced.size(), result.costLowerBound,
                result.provenOptimal ? 1 : 0, static_cast<unsigned long long>(result.iterations));
    // The variable's presence is what counts, not its value. It adds one line per pane, with each
    // part as width x height @ left, top.
    if (std::getenv("STOCK_BENCH_PLAN") != nullptr) {
        for (int pane = 1; pane <= PanesOfPlan(plan); ++pane) {
            const StockKind& kind = job.StockOfPane(plan, pane);
            std::printf("pane %d: %s %gx%g cost %g:", pane, kind.id.c_str(), kind.width,
                        kind.height, kind.cost);
            // Goes through all placements for each pane, so it does not rely on their being sorted
            // by pane.
            for (const Placement& p : plan.placements) {
                if (p.pane == pane) {
                    const PlacedSize size = PlacedSizeOf(job, p);
                    std::printf(" %gx%g@%g,%g", size.dx, size.dy, p.left, p.top);
                }
            }
            std::printf("\n");
        }
    }
    if (!check.Sound()) {
        std::printf("reason %s\n", check.reason.c_str());
    }
    return 0;
}
