// The Calculate command on the main dialog, through its image button: the plans against
// lumisect-cli's golden JSON, the progress dialog of each run, Cancel in the middle of a run,
// a main pane that grows, the jobs that cannot be planned and a worker that cannot start.
// A test that needs a run in progress holds it there itself (HoldRuns): no job is long
// enough on every machine and for every search.
#include "MainDlgHarness.h"

#include "app/ProcessData.h"
#include "cli/CliReport.h"
#include "optimizer/win32/CalculationWorker.h"
#include "optimizer/fewest/LowerBounds.h"
#include "optimizer/PlanCheck.h"
#include "optimizer/SearchThreads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <new>
#include <sstream>
#include <system_error>
#include <utility>

namespace {

using namespace lumisect_test;
using lumisect::ImageButton;
using namespace std::chrono_literals;

std::wstring Fixture(const char* name) {
    return std::filesystem::path(std::string(LUMISECT_FIXTURES) + "/" + name).wstring();
}

std::string Slurp(const std::wstring& strPath) {
    std::ifstream in(std::filesystem::path(strPath), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SameSolutions(const lumisect::SolutionList& a, const lumisect::SolutionList& b) {
    const auto sameScrap = [](const lumisect::Scrap& x, const lumisect::Scrap& y) {
        return x.top == y.top && x.left == y.left && x.right == y.right &&
               x.bottom == y.bottom && x.area == y.area && x.pane == y.pane;
    };
    const auto samePlacement = [](const lumisect::Placement& x, const lumisect::Placement& y) {
        return x.top == y.top && x.left == y.left && x.order == y.order && x.pane == y.pane &&
               x.asEntered == y.asEntered;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](const lumisect::Solution& x, const lumisect::Solution& y) {
                          return std::equal(x.scraps.begin(), x.scraps.end(), y.scraps.begin(),
                                            y.scraps.end(), sameScrap) &&
                                 std::equal(x.placements.begin(), x.placements.end(),
                                            y.placements.begin(), y.placements.end(),
                                            samePlacement);
                      });
}

// The progress dialog of the latest run: there is only ever one.
HWND ProgressDialog() {
    return FindWindowW(L"#32770", L"Calculating...");
}

std::wstring ClockOf(HWND hProgress) {
    wchar_t text[32]{};
    GetDlgItemTextW(hProgress, IDC_ELAPSED, text, 32);
    return text;
}

// While it is set, the worker of every run goes on after its search, as if the search took
// that long, until Cancel, Show best or the end of the dialog asks it to stop: the run is in
// progress for as long as the test likes, however fast the search.
std::atomic<bool> g_bHoldRuns{false};

lumisect::OptimizerResult HeldSearch(const lumisect::CuttingJob& job,
                                     lumisect::OptimizerState& state,
                                     lumisect::SolutionList& solutions,
                                     const lumisect::OptimizerParameters& parameters) {
    const lumisect::OptimizerResult result = lumisect::Optimize(job, state, solutions, parameters);
    while (g_bHoldRuns && parameters.stopRequest != nullptr && !parameters.stopRequest->load()) {
        Sleep(5);
    }
    return result;
}

// What a timer saw of the result dialog, which it closes at once: whether one opened, its
// owner and the plans and panes it offered.
struct ResultSeen {
    bool bSeen = false;
    HWND hOwner = nullptr;
    int nPlans = 0;
    int nPanes = 0;
};
ResultSeen g_resultSeen;

void CALLBACK CloseResultDialog(HWND, UINT, UINT_PTR, DWORD) {
    const HWND hResult = FindWindowW(L"#32770", L"View result");
    if (hResult == nullptr || !IsWindowVisible(hResult) || g_resultSeen.bSeen) {
        return;
    }
    g_resultSeen.bSeen = true;
    g_resultSeen.hOwner = GetWindow(hResult, GW_OWNER);
    g_resultSeen.nPlans =
        static_cast<int>(SendDlgItemMessageW(hResult, IDC_SOLUTION, CB_GETCOUNT, 0, 0));
    g_resultSeen.nPanes =
        static_cast<int>(SendDlgItemMessageW(hResult, IDC_PANE, CB_GETCOUNT, 0, 0));
    PostMessageW(hResult, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// A thread creator that creates none.
HANDLE NoThread(LPTHREAD_START_ROUTINE, void*) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

class CalculationTest : public CMainDlgHarness {
protected:
    void SetUp() override {
        CMainDlgHarness::SetUp();
        g_bHoldRuns = false;
        CCalculationThread::SetSearch(&HeldSearch);
        // A result dialog that a run opens is seen and closed, not left waiting for a user.
        g_resultSeen = {};
        m_nResultTimer = SetTimer(nullptr, 0, 15, CloseResultDialog);
    }
    void TearDown() override {
        KillTimer(nullptr, m_nResultTimer);
        g_bHoldRuns = false;
        CMainDlgHarness::TearDown();
        CCalculationThread::SetSearch(nullptr);
        CCalculationThread::SetThreadCreator(nullptr);
        CCalculationThread::SetMemoryLimit(0);
    }

    // The runs started from now on stay in progress until they are stopped.
    static void HoldRuns() { g_bHoldRuns = true; }

    // Calculate, and the messages pumped until its worker has ended and that was taken in.
    void CalculateToTheEnd(std::chrono::milliseconds timeout = 60s) {
        Press(ImageButton::Calculate);
        ASSERT_TRUE(PumpUntil([&] { return !m_pDlg->IsCalculationRunning(); }, timeout));
    }

    // The long job loaded over a result on offer and calculated, held in progress, and its
    // Cancel pressed once the run is under way: the progress dialog (hProgress) goes and the
    // main window takes input again. The search may still be running when Cancel comes (the
    // job takes about a second on one thread), or have ended and be held.
    void CancelALongRun(HWND& hProgress) {
        m_pDlg->LoadPartList(Fixture("long-job.txt"));
        // The main pane field with the focus checks the loaded value when it loses the focus
        // (to the progress dialog at the latest): that is done first.
        SetFocus(Item(IDC_PART_WIDTH));
        m_pDlg->SetResultReady(true);
        HoldRuns();
        Press(ImageButton::Calculate);
        hProgress = ProgressDialog();
        ASSERT_NE(hProgress, nullptr);
        PumpUntil([] { return false; }, 300ms);
        ASSERT_TRUE(m_pDlg->IsCalculationRunning());
        SendMessageW(GetDlgItem(hProgress, IDCANCEL), BM_CLICK, 0, 0);
        EXPECT_TRUE(IsWindowEnabled(m_hDlg));
        EXPECT_FALSE(IsWindowVisible(hProgress));
    }

    // What Show offers, as lumisect-cli prints a finished calculation.
    std::string ShownResultJson() const {
        return lumisect::FormatJson(
            {g_process.job, m_pDlg->GetOptimizerState(), g_process.solutions});
    }

    UINT_PTR m_nResultTimer = 0;
};

TEST_F(CalculationTest, PlansShownAreThoseTheCommandLinePrints) {
    // The second file has sizes of seven significant digits, which the dialog shows and so
    // calculates with six.
    const struct {
        const char* file;
        int rows;
        const wchar_t* sawWidth;
        const char* golden;
    } jobs[] = {{"road-job.txt", 10, L"4", "road-job.json"},
                {"seven-digits.txt", 2, L"0", "seven-digits.json"}};
    Open(Fixture(jobs[0].file));
    for (const auto& job : jobs) {
        if (&job != jobs) {
            m_pDlg->LoadPartList(Fixture(job.file));
        }
        ASSERT_EQ(m_list.GetItemCount(), job.rows) << job.file;
        SetText(IDC_SAW_WIDTH, job.sawWidth);
        CalculateToTheEnd();

        EXPECT_TRUE(m_pDlg->IsResultReady()) << job.file;
        EXPECT_FALSE(g_resultSeen.bSeen) << job.file << ": the end of a run opens no result";
        EXPECT_TRUE(IsWindowEnabled(m_hDlg)) << job.file;
        ASSERT_NE(ProgressDialog(), nullptr) << job.file;
        EXPECT_FALSE(IsWindowVisible(ProgressDialog())) << job.file;
        const std::string golden = Slurp(Fixture(job.golden));
        ASSERT_FALSE(golden.empty()) << job.golden;
        EXPECT_TRUE(ShownResultJson() == golden) << job.file << ":\n" << ShownResultJson();
    }
}

// A run whose equally good plans reach the memory limit offers the plans it kept, the first of
// the whole list, and says so once it has ended; under the limit it says nothing.
TEST_F(CalculationTest, ListKeptShortByTheMemoryLimitIsSaidAfterTheRun) {
    Open(Fixture("road-job.txt"));
    SetText(IDC_SAW_WIDTH, L"4");
    {
        CBoxWatcher watcher;
        CalculateToTheEnd();
        PumpUntil([] { return false; }, 100ms);
        EXPECT_TRUE(g_boxes.empty());
    }
    const lumisect::SolutionList all = g_process.solutions;
    ASSERT_EQ(all.size(), 4u);

    constexpr std::size_t kLimit = 2048;
    CCalculationThread::SetMemoryLimit(kLimit);
    CBoxWatcher watcher;
    CalculateToTheEnd();
    ASSERT_TRUE(PumpUntil([] { return !g_boxes.empty(); }));
    const std::size_t kept = g_process.solutions.size();
    EXPECT_GE(kept, 1u);
    EXPECT_LT(kept, all.size());
    EXPECT_EQ(m_pDlg->GetOptimizerState().solutionCount, static_cast<int>(kept));
    EXPECT_TRUE(SameSolutions(
        g_process.solutions,
        lumisect::SolutionList(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept))));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
    EXPECT_EQ(g_boxes[0].text, L"Only the first " + std::to_wstring(kept) +
                                   L" of the equally good plans are kept: more would take more "
                                   L"than 2 KB of memory.");
    EXPECT_TRUE(g_boxes[0].bInformation);
    EXPECT_TRUE(m_pDlg->IsResultReady());
    EXPECT_TRUE(IsWindowEnabled(m_hDlg));
}

TEST_F(CalculationTest, ProgressDialogShowsWhileTheRunGoesOn) {
    Open(Fixture("road-job.txt"));
    SetText(IDC_SAW_WIDTH, L"4");
    HoldRuns();
    Press(ImageButton::Calculate);
    const HWND hProgress = ProgressDialog();
    ASSERT_NE(hProgress, nullptr);
    EXPECT_TRUE(IsWindowVisible(hProgress));
    EXPECT_EQ(GetWindow(hProgress, GW_OWNER), m_hDlg);
    EXPECT_FALSE(IsWindowEnabled(m_hDlg)) << "the main dialog takes no input during a run";
    EXPECT_TRUE(m_pDlg->IsCalculationRunning());
    EXPECT_EQ(ClockOf(hProgress), L"00:00");
    EXPECT_TRUE(PumpUntil([&] { return ClockOf(hProgress) == L"00:01"; }, 2500ms));
    EXPECT_TRUE(IsWindowVisible(hProgress));
    EXPECT_FALSE(IsWindowEnabled(m_hDlg));
    SendMessageW(GetDlgItem(hProgress, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !m_pDlg->IsCalculationRunning(); }, 3s));
}

// Enter, wherever the focus stands, neither ends nor hides the progress dialog: a run
// goes on behind it, the main dialog stays disabled, and Cancel still stops it.
TEST_F(CalculationTest, EnterLeavesTheRunningProgressDialogAsItIs) {
    Open(Fixture("road-job.txt"));
    SetText(IDC_SAW_WIDTH, L"4");
    HoldRuns();
    Press(ImageButton::Calculate);
    const HWND hProgress = ProgressDialog();
    ASSERT_NE(hProgress, nullptr);
    ASSERT_TRUE(m_pDlg->IsCalculationRunning());
    // As a key press arrives: through the message loop's routing to the modeless dialog.
    for (const HWND hTarget : {GetFocus(), hProgress}) {
        ASSERT_NE(hTarget, nullptr);
        PostMessageW(hTarget, WM_KEYDOWN, VK_RETURN, 1);
        PumpUntil([] { return false; }, 200ms);
        ASSERT_TRUE(IsWindow(hProgress));
        EXPECT_TRUE(IsWindowVisible(hProgress));
        EXPECT_TRUE(m_pDlg->IsCalculationRunning());
        EXPECT_FALSE(IsWindowEnabled(m_hDlg));
    }
    SendMessageW(GetDlgItem(hProgress, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(m_hDlg));
    EXPECT_TRUE(PumpUntil([&] { return !m_pDlg->IsCalculationRunning(); }, 3s));
}

TEST_F(CalculationTest, CancelLeavesTheLastCompletedRun) {
    Open(Fixture("road-job.txt"));
    SetText(IDC_SAW_WIDTH, L"4");
    CalculateToTheEnd();
    ASSERT_TRUE(m_pDlg->IsResultReady());
    const lumisect::SolutionList before = g_process.solutions;
    const std::string shownBefore = ShownResultJson();

    // A long job whose run is cancelled, with the result still offered as before it: what
    // Show offers then is the completed run's.
    HWND hProgress = nullptr;
    ASSERT_NO_FATAL_FAILURE(CancelALongRun(hProgress));
    EXPECT_TRUE(m_pDlg->IsResultReady());
    // The worker stops at once, not when its search would have ended.
    const auto cancelled = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return !m_pDlg->IsCalculationRunning(); }, 3s));
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 2s);
    EXPECT_TRUE(m_pDlg->IsResultReady());
    EXPECT_TRUE(SameSolutions(g_process.solutions, before));
    // Plans, counts and parts of the optimizer state and the job they are plans of: all the
    // completed run's, although the long job is the one loaded now.
    const lumisect::OptimizerState& state = m_pDlg->GetOptimizerState();
    EXPECT_EQ(state.allParts.size(), 10u);
    EXPECT_EQ(state.bestPaneCount, 2);
    EXPECT_EQ(state.solutionCount, 4);
    EXPECT_EQ(g_process.job.PartCount(), 10u);
    EXPECT_TRUE(ShownResultJson() == shownBefore);
    EXPECT_FALSE(IsWindowVisible(hProgress)) << "the stopped worker's end shows nothing";
}

TEST_F(CalculationTest, CalculateRightAfterCancelWaitsForTheStoppedWorker) {
    Open(Fixture("long-job.txt"));
    SetText(IDC_SAW_WIDTH, L"4");
    HoldRuns();
    Press(ImageButton::Calculate);
    ASSERT_TRUE(m_pDlg->IsCalculationRunning());
    SendMessageW(GetDlgItem(ProgressDialog(), IDCANCEL), BM_CLICK, 0, 0);
    // The stopped worker may still be unwinding; the next run waits for it, then runs.
    g_bHoldRuns = false;
    m_pDlg->LoadPartList(Fixture("road-job.txt"));
    SetText(IDC_SAW_WIDTH, L"4");
    CalculateToTheEnd();
    EXPECT_TRUE(m_pDlg->IsResultReady());
    EXPECT_TRUE(ShownResultJson() == Slurp(Fixture("road-job.json")));
}

TEST_F(CalculationTest, EachRunHasAFreshProgressDialog) {
    Open(Fixture("road-job.txt"));
    CalculateToTheEnd();
    const HWND hFirst = ProgressDialog();
    ASSERT_NE(hFirst, nullptr);
    for (int n = 0; n < 5; ++n) {
        SendMessageW(hFirst, WM_TIMER, 1, 0);
    }
    EXPECT_EQ(ClockOf(hFirst), L"00:05");

    Press(ImageButton::Calculate);
    const HWND hSecond = ProgressDialog();
    EXPECT_FALSE(IsWindow(hFirst)) << "the first run's dialog goes when the second starts";
    ASSERT_NE(hSecond, nullptr);
    EXPECT_EQ(ClockOf(hSecond), L"00:00");
    ASSERT_TRUE(PumpUntil([&] { return !m_pDlg->IsCalculationRunning(); }, 60s));
    EXPECT_TRUE(m_pDlg->IsResultReady());
    EXPECT_FALSE(IsWindowVisible(hSecond));
}

// The fewest-panes search finds a plan for the long job at once (73 panes) and then tries for
// the lower bound (72), held in progress: Show best ends it there with its best plan, which
// becomes the result as a completed run's would and opens in the result dialog at once.
TEST_F(CalculationTest, ShowBestEndsAFewestPanesRunWithItsBestPlan) {
    Open(Fixture("long-job.txt"));
    SetText(IDC_SAW_WIDTH, L"4");
    SendMessageW(Item(IDC_FEWEST_PANES), BM_CLICK, 0, 0);
    ASSERT_EQ(SendMessageW(Item(IDC_FEWEST_PANES), BM_GETCHECK, 0, 0), BST_CHECKED);
    HoldRuns();
    const auto started = std::chrono::steady_clock::now();
    Press(ImageButton::Calculate);
    const HWND hProgress = ProgressDialog();
    ASSERT_NE(hProgress, nullptr);
    const HWND hShowBest = GetDlgItem(hProgress, IDC_SHOW_BEST);
    ASSERT_TRUE(IsWindowVisible(hShowBest));
    ASSERT_TRUE(IsWindowEnabled(hShowBest));
    const auto bestLine = [&] {
        wchar_t text[64]{};
        GetDlgItemTextW(hProgress, IDC_BEST_PANES, text, 64);
        return std::wstring(text);
    };
    ASSERT_TRUE(PumpUntil([&] { return bestLine() != L"Best: none yet"; }, 5s)) << "no plan";
    PumpUntil([] { return false; }, 300ms);
    ASSERT_TRUE(m_pDlg->IsCalculationRunning());
    const auto shown = std::chrono::steady_clock::now();
    SendMessageW(hShowBest, BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !m_pDlg->IsCalculationRunning(); }, 5s));
    // Well before the time limit: the button ended the run.
    EXPECT_LT(std::chrono::steady_clock::now() - shown, 5s);
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::duration<double>(lumisect::kFewestPanesTimeLimit));

    EXPECT_TRUE(m_pDlg->IsResultReady());
    EXPECT_TRUE(IsWindowEnabled(m_hDlg));
    EXPECT_FALSE(IsWindowVisible(hProgress));
    const lumisect::OptimizerState& state = m_pDlg->GetOptimizerState();
    ASSERT_TRUE(g_resultSeen.bSeen) << "Show best showed no result";
    EXPECT_EQ(g_resultSeen.hOwner, m_hDlg);
    EXPECT_EQ(g_resultSeen.nPlans, 1);
    EXPECT_EQ(g_resultSeen.nPanes, state.bestPaneCount);
    ASSERT_EQ(g_process.solutions.size(), 1u);
    EXPECT_EQ(state.solutionCount, 1);
    const lumisect::CuttingJob& job = g_process.job;
    const int lowerBound = lumisect::ComputeLowerBounds(state.allParts, job.MainPane().width,
                                                        job.MainPane().height, job.SawWidth())
                               .best;
    EXPECT_GE(state.bestPaneCount, lowerBound);
    EXPECT_EQ(bestLine(), FormatBestPanes(state.bestPaneCount, lowerBound));
    const lumisect::PlanCheck check = lumisect::CheckPlan(job, g_process.solutions.front());
    EXPECT_TRUE(check.Sound()) << check.reason;
    EXPECT_EQ(g_process.solutions.front().placements.size(),
              static_cast<std::size_t>(m_list.GetItemCount()));
}

// Cancel discards a fewest-panes run as any other: what Show offers stays the last completed
// run's. A fewest-panes run that meets its lower bound ends by itself, and then, as at its
// time limit, Show lights up as at the end of an exact search: no result opens unasked.
TEST_F(CalculationTest, FewestPanesRunsEndByThemselvesOrAreCancelled) {
    Open(Fixture("road-job.txt"));
    SetText(IDC_SAW_WIDTH, L"4");
    SendMessageW(Item(IDC_FEWEST_PANES), BM_CLICK, 0, 0);
    CalculateToTheEnd(30s);
    ASSERT_TRUE(m_pDlg->IsResultReady());
    ASSERT_EQ(g_process.solutions.size(), 1u);
    const lumisect::OptimizerState& state = m_pDlg->GetOptimizerState();
    EXPECT_EQ(state.bestPaneCount, 1);
    EXPECT_TRUE(lumisect::CheckPlan(g_process.job, g_process.solutions.front()).Sound());
    EXPECT_FALSE(g_resultSeen.bSeen);
    const lumisect::SolutionList before = g_process.solutions;

    HWND hProgress = nullptr;
    ASSERT_NO_FATAL_FAILURE(CancelALongRun(hProgress));
    ASSERT_TRUE(PumpUntil([&] { return !m_pDlg->IsCalculationRunning(); }, 3s));
    EXPECT_TRUE(m_pDlg->IsResultReady());
    EXPECT_TRUE(SameSolutions(g_process.solutions, before));
    EXPECT_EQ(m_pDlg->GetOptimizerState().allParts.size(), 10u);
    EXPECT_FALSE(g_resultSeen.bSeen);
}

TEST_F(CalculationTest, GrownMainPaneIsShownBeforeTheRun) {
    Open();
    Enter(L"120", L"30");
    Press(ImageButton::Add);
    // Typed in without leaving the fields, so no check corrects them.
    SetText(IDC_MAIN_WIDTH, L"100");
    SetText(IDC_MAIN_HEIGHT, L"50");
    CalculateToTheEnd();
    EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"120");
    EXPECT_EQ(Text(IDC_MAIN_HEIGHT), L"50");
    EXPECT_EQ(g_process.mainWidth, 120.f);
    EXPECT_EQ(g_process.mainHeight, 50.f);
    ASSERT_FALSE(g_process.solutions.empty());
    for (const lumisect::Solution& solution : g_process.solutions) {
        for (const lumisect::Scrap& scrap : solution.scraps) {
            EXPECT_LE(scrap.right, 120.f);
            EXPECT_LE(scrap.bottom, 50.f);
        }
    }
    EXPECT_TRUE(m_pDlg->IsResultReady());

    // In fractional display the fraction fields show it.
    Press(ImageButton::Fractional);
    Fraction(IDC_FRACTION_MAIN_WIDTH).SetValue(100);
    CalculateToTheEnd();
    EXPECT_EQ(Fraction(IDC_FRACTION_MAIN_WIDTH).GetValue(), 120);
    EXPECT_EQ(Fraction(IDC_FRACTION_MAIN_HEIGHT).GetValue(), 50);
}

TEST_F(CalculationTest, OpenCellEditorCommitsBeforeTheRowsAreRead) {
    Open();
    Enter(L"100", L"50");
    Press(ImageButton::Add);
    // A double click on the Width cell, as the mouse delivers it, opens its edit box.
    RECT rc{};
    ASSERT_TRUE(m_list.GetSubItemRect(0, 1, rc));
    const LPARAM point = MAKELPARAM(rc.left + 4, (rc.top + rc.bottom) / 2);
    const HWND hList = Item(IDC_LIST_PARTS);
    PostMessageW(hList, WM_LBUTTONUP, 0, point);
    SendMessageW(hList, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PumpWaitingMessages();
    SendMessageW(hList, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    SendMessageW(hList, WM_LBUTTONUP, 0, point);
    const HWND hEdit = GetDlgItem(hList, IDC_CELL_EDIT);
    ASSERT_NE(hEdit, nullptr);
    for (const wchar_t ch : std::wstring(L"60")) {
        SendMessageW(hEdit, WM_CHAR, ch, 1);
    }

    CalculateToTheEnd();
    EXPECT_EQ(m_list.GetItemText(0, 1), L"60");
    ASSERT_EQ(g_process.job.PartCount(), 1u);
    EXPECT_EQ(g_process.job.Parts()[0].width, 60.f);
    EXPECT_TRUE(m_pDlg->IsResultReady());
}

TEST_F(CalculationTest, JobBeyond255PanesLeavesNoResult) {
    Open(Fixture("road-job.txt"));
    CalculateToTheEnd();
    ASSERT_TRUE(m_pDlg->IsResultReady());
    m_pDlg->LoadPartList(Fixture("too-many-panes.txt"));
    ASSERT_EQ(m_list.GetItemCount(), 256);
    m_pDlg->SetResultReady(true);
    {
        CBoxWatcher watcher;
        CalculateToTheEnd();
        ASSERT_TRUE(PumpUntil([] { return !g_boxes.empty(); }));
        EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
        EXPECT_EQ(g_boxes[0].text, L"The parts do not fit into 255 main panes");
        EXPECT_TRUE(g_boxes[0].bStop);
    }
    EXPECT_FALSE(m_pDlg->IsResultReady());
    EXPECT_TRUE(g_process.solutions.empty());
    EXPECT_EQ(m_pDlg->GetOptimizerState().solutionCount, 0);
    EXPECT_TRUE(IsWindowEnabled(m_hDlg));
    EXPECT_FALSE(IsWindowVisible(ProgressDialog()));
}

TEST_F(CalculationTest, MoreRowsThanOrderNumbersLeaveNoResult) {
    Open();
    // Past the Add command's limit, straight through the control.
    SendMessageW(Item(IDC_LIST_PARTS), WM_SETREDRAW, FALSE, 0);
    for (int n = 0; n <= lumisect::kMaxParts; ++n) {
        m_list.InsertItem(n, L"1");
        m_list.SetItemText(n, 1, L"10");
        m_list.SetItemText(n, 2, L"10");
    }
    m_pDlg->SetResultReady(true);
    CBoxWatcher watcher;
    Press(ImageButton::Calculate);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, L"The parts do not fit into 255 main panes");
    EXPECT_TRUE(g_boxes[0].bStop);
    EXPECT_FALSE(m_pDlg->IsResultReady());
    EXPECT_FALSE(m_pDlg->IsCalculationRunning());
    EXPECT_EQ(ProgressDialog(), nullptr);
}

// Sides that the search cannot place soundly on the main pane, and sides that the display
// format shows as 0, are refused before any run, naming the part; the last result stays.
TEST_F(CalculationTest, PartsTooSmallToPlaceSoundlyAreRefusedBeforeTheRun) {
    struct Case {
        const char* file;
        bool bFractional;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"below-resolution.txt", false,
         L"The width of part 2 is too small for a main pane of 1000 x 1000: each side must be at "
         L"least 0.000476842"},
        {"below-resolution-tiny.txt", false,
         L"The height of part 2 is too small for a main pane of 1000 x 1000: each side must be "
         L"at least 0.000476842"},
        {"hundredths.txt", true,
         L"The width of part 1 shows as 0 in this display format: a part must be larger than 0"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_pDlg->LoadPartList(Fixture(c.file));
        if (c.bFractional) {
            Press(ImageButton::Fractional);
        }
        // The main pane field checks the loaded value when it loses the focus: done first.
        SetFocus(Item(IDC_PART_WIDTH));
        m_pDlg->SetResultReady(true);
        CBoxWatcher watcher;
        Press(ImageButton::Calculate);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
        EXPECT_EQ(g_boxes[0].text, c.text);
        EXPECT_TRUE(g_boxes[0].bExclamation);
        EXPECT_FALSE(m_pDlg->IsCalculationRunning());
        EXPECT_EQ(ProgressDialog(), nullptr);
        EXPECT_TRUE(m_pDlg->IsResultReady());
        EXPECT_TRUE(IsWindowEnabled(m_hDlg));
        if (c.bFractional) {
            Press(ImageButton::Decimal);
        }
    }
    // In decimal display the hundredths are sizes like any other.
    m_pDlg->LoadPartList(Fixture("hundredths.txt"));
    CBoxWatcher watcher;
    CalculateToTheEnd();
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_TRUE(m_pDlg->IsResultReady());
}

TEST_F(CalculationTest, EmptyListCalculatesNothing) {
    Open();
    SetText(IDC_MAIN_WIDTH, L"1234");
    m_pDlg->SetResultReady(true);
    Press(ImageButton::Calculate);
    EXPECT_EQ(ProgressDialog(), nullptr);
    EXPECT_FALSE(m_pDlg->IsCalculationRunning());
    EXPECT_TRUE(IsWindowEnabled(m_hDlg));
    EXPECT_TRUE(m_pDlg->IsResultReady());
    EXPECT_EQ(g_process.mainWidth, 1234.f); // the main pane is read all the same
}

TEST_F(CalculationTest, WorkerThatCannotStartEndsTheProgram) {
    Open(Fixture("road-job.txt"));
    CCalculationThread::SetThreadCreator(&NoThread);
    {
        CBoxWatcher watcher;
        Press(ImageButton::Calculate);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
        EXPECT_EQ(g_boxes[0].text, L"There is not enough memory");
        EXPECT_TRUE(g_boxes[0].bStop);
    }
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u) << "the exit code";
    EXPECT_FALSE(m_pDlg->IsCalculationRunning());
    EXPECT_FALSE(IsWindowVisible(ProgressDialog()));
}

// The search's own threads: one that cannot start, or that runs out of memory, ends the run
// as a worker that cannot start does.
void NoSecondSearchThread(std::size_t nStarted) {
    if (nStarted >= 1) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
}
void NoMemoryInSearchThread() {
    throw std::bad_alloc();
}

TEST_F(CalculationTest, SearchThreadThatFailsEndsTheProgram) {
    if (lumisect::HardwareThreads() < 2) {
        GTEST_SKIP() << "the search starts no thread of its own on one hardware thread";
    }
    const std::pair<lumisect::SearchThreads::StartHook, lumisect::SearchThreads::BodyHook>
        failures[] = {{&NoSecondSearchThread, nullptr}, {nullptr, &NoMemoryInSearchThread}};
    for (const auto& [pfnStart, pfnBody] : failures) {
        SCOPED_TRACE(pfnStart != nullptr ? "cannot start" : "out of memory");
        Open(Fixture("road-job.txt"));
        lumisect::SearchThreads::SetHooks(pfnStart, pfnBody);
        {
            CBoxWatcher watcher;
            Press(ImageButton::Calculate);
            EXPECT_TRUE(PumpUntil([] { return !g_boxes.empty(); }, 60s));
            lumisect::SearchThreads::SetHooks(nullptr, nullptr);
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_EQ(g_boxes[0].text, L"There is not enough memory");
            EXPECT_TRUE(g_boxes[0].bStop);
        }
        MSG msg{};
        EXPECT_TRUE(PumpUntil(
            [&] { return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE; }));
        EXPECT_EQ(msg.wParam, 1u) << "the exit code";
        EXPECT_FALSE(m_pDlg->IsCalculationRunning());
    }
}

TEST_F(CalculationTest, ClosingTheDialogStopsARunningWorker) {
    Open(Fixture("long-job.txt"));
    HoldRuns();
    Press(ImageButton::Calculate);
    ASSERT_TRUE(m_pDlg->IsCalculationRunning());
    const auto start = std::chrono::steady_clock::now();
    Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(g_process.solutions.empty());
}

} // namespace
