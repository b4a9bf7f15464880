// The challenge's files read into a job, and a plan's cut tree written as a solution file.
#include "ChallengeFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lumisect;
using roadef::Batch;
using roadef::ChallengeError;

// The macro must expand to the folder that holds the tiny_*.csv files; one test appends
// "/tiny_solution.csv" to it as plain text.
const std::string kFixtures = LUMISECT_ROADEF_FIXTURES;

// Reads in binary, so a comparison with the result covers the line ends too. A file that cannot be
// opened gives an empty string and no exception, so the caller's comparison is what fails.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of its own for the running test: ctest runs the cases side by side.
std::filesystem::path TemporaryFolder() {
    // A parameterized case has a slash in its name, as in "NameTheFileAndLine/0", which would make
    // a nested folder of the path.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    // The process id keeps apart runs in separate processes, the test name keeps apart tests
    // within one. Only the path is built here; the caller creates the folder and removes it.
    return std::filesystem::temp_directory_path() /
           ("roadef-" + std::to_string(::getpid()) + "-" + name);
}

// Binary mode keeps "\n" and "\r\n" as the case spells them. The stream closes on return, so the
// text is in the file before the code under test opens it.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

TEST(ChallengeFiles, ReadsABatchAsAJobOfSheetsInOrder) {
    const Batch batch = roadef::ReadBatch(kFixtures, "tiny");
    const CuttingJob& job = batch.job;
    ASSERT_EQ(job.PartCount(), 5u);
    // The ids stand in row order, not sorted: the part with order 4 is itemIds[3], which is item
    // 1.
    EXPECT_EQ(batch.itemIds, (std::vector<long long>{3, 0, 2, 1, 4}));
    // LENGTH along x, WIDTH along y, every part turnable; each in its stack.
    EXPECT_EQ(job.PartOf(4).width, 300);
    EXPECT_EQ(job.PartOf(4).height, 230);
    EXPECT_EQ(job.PartOf(4).rotationAllowed, 1);
    // StackOf takes a part's order, not its ITEM_ID: order 3 is item 2, the third of stack 0.
    EXPECT_EQ(job.StackOf(3).stack, 0);
    EXPECT_EQ(job.StackOf(3).sequence, 3);
    EXPECT_EQ(job.StackOf(5).stack, 1);
    EXPECT_EQ(job.StackOf(5).sequence, 2);

    ASSERT_EQ(job.Stock().size(), 3u);
    for (std::size_t plate = 0; plate < 3; ++plate) {
        const StockKind& sheet = job.Stock()[plate];
        EXPECT_EQ(sheet.id, std::to_string(plate));
        EXPECT_EQ(sheet.width, 1000);
        EXPECT_EQ(sheet.height, 600);
        EXPECT_EQ(sheet.quantity, 1);
        EXPECT_EQ(sheet.cost, 600000);
    }
    ASSERT_EQ(job.Stock()[0].flaws.size(), 1u);
    const Flaw& flaw = job.Stock()[0].flaws[0];
    // The file gives a corner and a size, while the job holds four edges: 755 less 750 and 505
    // less 500 make a flaw of 5 by 5.
    EXPECT_EQ(flaw.left, 750);
    EXPECT_EQ(flaw.top, 500);
    EXPECT_EQ(flaw.right, 755);
    EXPECT_EQ(flaw.bottom, 505);
    EXPECT_EQ(job.Stock()[1].flaws.size(), 1u);
    EXPECT_TRUE(job.Stock()[2].flaws.empty());

    const TableRules& table = job.Table();
    EXPECT_EQ(table.stages, 3);
    EXPECT_EQ(table.firstCut, FirstCut::Vertical);
    // The trim is a flag beside the three stages, not a fourth stage in the count; the depth 4
    // nodes of FixturePlan are such trims.
    EXPECT_TRUE(table.trimCut);
    EXPECT_EQ(table.stripMin, 100);
    EXPECT_EQ(table.stripMax, 700);
    EXPECT_EQ(table.minCutDistance, 100);
    EXPECT_EQ(table.minWaste, 20);
    EXPECT_TRUE(table.stockInOrder);
    EXPECT_EQ(job.SawWidth(), 0);
}

// One file of the fixture replaced by a broken one, and the start of the one-line message.
struct BrokenFile {
    const char* file;
    const char* text;
    // The part of the message after the file's path, which differs from run to run. A fault in a
    // row starts with ", line N: ", one of the whole file with ": ".
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BrokenFile. Without it a case would be shown as the raw bytes of its three pointers.
void PrintTo(const BrokenFile& broken, std::ostream* out) {
    *out << broken.file << broken.message;
}

class ChallengeFileFaults : public testing::TestWithParam<BrokenFile> {};

TEST_P(ChallengeFileFaults, NameTheFileAndLine) {
    const BrokenFile& broken = GetParam();
    const std::filesystem::path dir = TemporaryFolder();
    std::filesystem::create_directories(dir);
    for (const char* file : {"global_param.csv", "tiny_batch.csv", "tiny_defects.csv"}) {
        // All three files are copied first, so the one overwritten next is the only difference
        // from a batch that reads well. Overwriting lets the copy succeed over files already in
        // the folder.
        std::filesystem::copy_file(std::filesystem::path(kFixtures) / file, dir / file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    WriteText(dir / broken.file, broken.text);
    // Stays empty when ReadBatch throws nothing, which then fails the comparison below.
    std::string message;
    try {
        roadef::ReadBatch(dir.string(), "tiny");
    } catch (const ChallengeError& error) {
        message = error.what();
    }
    // Removed before the check, so a failed expectation leaves no folder behind.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(message, (dir / broken.file).string() + broken.message);
}

// Lines count from 1 with the header included, and a blank line counts as well. A duplicate is
// reported at its second row. The limits come from the 1000 x 600 sheets: 700 x 700 exceeds 600
// whichever way it is turned, and a defect at X 999.5 with width 1.0 ends at 1000.5, past the
// edge. The "\r\n" case expects a complaint about the missing field only, not about the line ends.
INSTANTIATE_TEST_SUITE_P(
    Table, ChallengeFileFaults,
    testing::Values(
        BrokenFile{"tiny_batch.csv", "ITEM_ID;LENGTH_ITEM;WIDTH_ITEM;STACK\n0;1;1;0\n",
                   ", line 1: the header \"ITEM_ID;LENGTH_ITEM;WIDTH_ITEM;STACK;SEQUENCE\" was "
                   "expected"},
        BrokenFile{
            "tiny_batch.csv",
            "ITEM_ID;LENGTH_ITEM;WIDTH_ITEM;STACK;SEQUENCE\r\n0;400;300;0;1\r\n1;400;300;0\r\n",
            ", line 3: 5 fields were expected, it has 4"},
        BrokenFile{"tiny_batch.csv",
                   "ITEM_ID;LENGTH_ITEM;WIDTH_ITEM;STACK;SEQUENCE\n0;400.5;300;0;1\n",
                   ", line 2: LENGTH_ITEM \"400.5\" is not a whole number"},
        BrokenFile{
            "tiny_batch.csv",
            "ITEM_ID;LENGTH_ITEM;WIDTH_ITEM;STACK;SEQUENCE\n0;400;300;0;1\n\n1;400;300;0;2\n",
            ", line 3: is blank"},
        BrokenFile{"tiny_batch.csv",
                   "ITEM_ID;LENGTH_ITEM;WIDTH_ITEM;STACK;SEQUENCE\n7;400;300;0;1\n7;400;300;1;1\n",
                   ", line 3: ITEM_ID 7 is given twice"},
        BrokenFile{"tiny_batch.csv",
                   "ITEM_ID;LENGTH_ITEM;WIDTH_ITEM;STACK;SEQUENCE\n0;400;300;2;1\n1;400;300;2;1\n",
                   ", line 3: stack 2 has SEQUENCE 1 twice"},
        BrokenFile{"tiny_batch.csv",
                   "ITEM_ID;LENGTH_ITEM;WIDTH_ITEM;STACK;SEQUENCE\n0;700;700;0;1\n",
                   ", line 2: item 0 (700 x 700) fits no sheet either way round"},
        BrokenFile{"tiny_batch.csv", "ITEM_ID;LENGTH_ITEM;WIDTH_ITEM;STACK;SEQUENCE\n0;0;300;0;1\n",
                   ", line 2: the item's sides must be above 0"},
        BrokenFile{"tiny_batch.csv", "ITEM_ID;LENGTH_ITEM;WIDTH_ITEM;STACK;SEQUENCE\n",
                   ": holds no item"},
        BrokenFile{"tiny_defects.csv", "DEFECT_ID;PLATE_ID;X;Y;WIDTH;HEIGHT\n0;3;1.0;1.0;1.0;1.0\n",
                   ", line 2: PLATE_ID 3 is no sheet (0 to 2)"},
        BrokenFile{"tiny_defects.csv",
                   "DEFECT_ID;PLATE_ID;X;Y;WIDTH;HEIGHT\n0;0;999.5;1.0;1.0;1.0\n",
                   ", line 2: the defect is not on its sheet"},
        BrokenFile{"tiny_defects.csv", "DEFECT_ID;PLATE_ID;X;Y;WIDTH;HEIGHT\n0;0;1,5;1.0;1.0;1.0\n",
                   ", line 2: X \"1,5\" is not a number"},
        BrokenFile{"global_param.csv",
                   "NAME;VALUE\nnPlates;3\nwidthPlates;1000\nheightPlates;600\n"
                   "min1Cut;100\nmax1Cut;700\nmin2Cut;100\nminWaste;20\nsaw;3\n",
                   ", line 9: \"saw\" is no parameter of the table"},
        BrokenFile{"global_param.csv",
                   "NAME;VALUE\nnPlates;3\nwidthPlates;1000\nheightPlates;600\n"
                   "min1Cut;100\nmax1Cut;700\nmin2Cut;100\n",
                   ": minWaste is missing"},
        BrokenFile{"global_param.csv", "NAME;VALUE\nnPlates;3\nnPlates;4\n",
                   ", line 3: nPlates is given twice"}));

// The fixture's own solution (tiny_solution.csv) as a plan's cut tree: two strips and the
// residual, a piece of stage 2 cut in two by stage 3, one of them trimmed by a cut of stage 4.
Solution FixturePlan() {
    Solution plan;
    auto node = [&](int depth, CutNodeKind kind, float left, float top, float right, float bottom,
                    int order = 0) {
        // The casts are needed because brace initialization refuses to narrow an int. Nodes other
        // than parts keep order 0, and each node starts on pane 1.
        plan.cutTree.push_back(CutNode{left, top, right, bottom, static_cast<std::int16_t>(order),
                                       1, static_cast<std::uint8_t>(depth), kind});
    };
    // Nodes are listed parent first, each subtree finished before its next sibling, because a
    // node's parent is found among the nodes before it.
    node(0, CutNodeKind::Piece, 0, 0, 1000, 600);
    node(1, CutNodeKind::Piece, 0, 0, 400, 600);
    node(2, CutNodeKind::Part, 0, 0, 400, 300, 1);
    node(2, CutNodeKind::Part, 0, 300, 400, 600, 2);
    node(1, CutNodeKind::Piece, 400, 0, 900, 600);
    node(2, CutNodeKind::Part, 400, 0, 900, 200, 3);
    // This piece is 250 high. Stage 3 cuts it at x 700; part 5 fills the right side, but part 4 is
    // only 230 high, so a trim at y 430 leaves 20 of waste.
    node(2, CutNodeKind::Piece, 400, 200, 900, 450);
    node(3, CutNodeKind::Piece, 400, 200, 700, 450);
    node(4, CutNodeKind::Part, 400, 200, 700, 430, 4);
    node(4, CutNodeKind::Waste, 400, 430, 700, 450);
    node(3, CutNodeKind::Part, 700, 200, 900, 450, 5);
    node(2, CutNodeKind::Waste, 400, 450, 900, 600);
    // Has to stay the last node: the two-sheet test replaces it with pop_back.
    node(1, CutNodeKind::Residual, 900, 0, 1000, 600);
    return plan;
}

TEST(ChallengeFiles, WritesAPlansCutTreeAsTheSolutionFile) {
    const Batch batch = roadef::ReadBatch(kFixtures, "tiny");
    Solution plan = FixturePlan();
    EXPECT_EQ(roadef::SolutionText(batch, plan), FileText(kFixtures + "/tiny_solution.csv"));
    EXPECT_EQ(roadef::SheetsOfPlan(plan), 1);
    // 600000 of sheet, less the residual's 60000, less the parts' 459000: the two wastes.
    EXPECT_EQ(roadef::Objective(batch, plan), 500 * 150 + 300 * 20);

    // On the second sheet of the stock (plate 1) with a second one after it (plate 2), where
    // the residual is the last sheet's only.
    plan.paneStock = {1, 2};
    // Copied while the residual is still in the tree, so the second sheet keeps it.
    Solution second = plan;
    for (CutNode& node : second.cutTree) {
        node.pane = 2;
    }
    // The same rectangle goes back in as waste, since only the last sheet may have a residual.
    plan.cutTree.pop_back();
    plan.cutTree.push_back(CutNode{900, 0, 1000, 600, 0, 1, 1, CutNodeKind::Waste});
    plan.cutTree.insert(plan.cutTree.end(), second.cutTree.begin(), second.cutTree.end());
    const std::string text = roadef::SolutionText(batch, plan);
    // NODE_ID runs on across sheets: pane 1 has 13 nodes, 0 to 12, so the second root is 13 and
    // has an empty PARENT. The first column is the plate from paneStock, 1 and then 2. Type -1 is
    // waste and -2 a piece cut further.
    EXPECT_NE(
        text.find(
            "\n1;12;900;0;100;600;-1;1;0\n2;13;0;0;1000;600;-2;0;\n2;14;0;0;400;600;-2;1;13\n"),
        std::string::npos)
        << text;
    // The trim waste is node 9 of its sheet and its parent node 7, so here they are 13 + 9 = 22
    // and 13 + 7 = 20.
    EXPECT_NE(text.find("\n2;22;400;430;300;20;-1;4;20\n"), std::string::npos) << text;
    EXPECT_EQ(roadef::SheetsOfPlan(plan), 2);
    // Both panes carry all five parts, yet their 459000 is taken off once, and only the last
    // sheet's residual of 60000 counts.
    EXPECT_EQ(roadef::Objective(batch, plan), 1200000 - 60000 - 459000);
}

TEST(ChallengeFiles, RefusesAPlanItCannotWriteAsItIs) {
    const Batch batch = roadef::ReadBatch(kFixtures, "tiny");
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*spoil)(Solution&);
        const char* message;
    };
    // Each case spoils one thing in a fresh plan. Node numbers are indexes into cutTree from 0.
    // Node 2 at depth 3 follows a node of depth 1, so no depth 2 is open above it; node 4 moved to
    // pane 2 finds no depth 0 there. 300.5 is exact as a float, so the message can show it
    // unchanged.
    const Case cases[] = {
        {"no tree", [](Solution& plan) { plan.cutTree.clear(); },
         "the plan has no cut tree of its own"},
        {"an edge between whole numbers", [](Solution& plan) { plan.cutTree[3].top = 300.5f; },
         "node 3 of the plan's cut tree has an edge at 300.5, not a whole number"},
        {"a depth skipped", [](Solution& plan) { plan.cutTree[2].depth = 3; },
         "node 2 of the plan's cut tree (pane 1, depth 3) has no parent before it"},
        {"a pane without a root", [](Solution& plan) { plan.cutTree[4].pane = 2; },
         "node 4 of the plan's cut tree (pane 2, depth 1) has no parent before it"},
        {"a part the batch lacks", [](Solution& plan) { plan.cutTree[2].order = 6; },
         "node 2 of the plan's cut tree is part 6, which the batch does not have"},
    };
    for (const Case& c : cases) {
        Solution plan = FixturePlan();
        c.spoil(plan);
        std::string message;
        try {
            roadef::SolutionText(batch, plan);
        } catch (const ChallengeError& error) {
            message = error.what();
        }
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST(ChallengeFiles, WritesTheFileWholeOrNotAtAll) {
    const std::filesystem::path dir = TemporaryFolder();
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "out.csv").string();
    WriteText(path, "old");
    roadef::WriteFileWhole(path, "new\n");
    EXPECT_EQ(FileText(path), "new\n");
    // One entry means the temporary file was renamed onto out.csv and not left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1);
    // The temporary file goes beside the target, so a folder that does not exist has to end in an
    // exception.
    EXPECT_THROW(roadef::WriteFileWhole((dir / "missing" / "out.csv").string(), "x"),
                 ChallengeError);
    std::filesystem::remove_all(dir);
}

} // namespace
