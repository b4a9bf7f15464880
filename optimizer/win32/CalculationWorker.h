// The worker thread of a calculation run. It sorts the parts and runs the staged search (or the
// fewest-panes search, within lumisect::kFewestPanesTimeLimit), then
// posts one message to a window of the user-interface thread, which does the completion steps
// there: the worker touches no window.
//
// The worker shares nothing with that thread: it works on a job and an optimizer state of its
// own, copied at the start, and records its plans in a list of its own; that thread takes the
// state and the plans over when the run has ended. So while a worker runs, or unwinds after
// Cancel, the program may change the job and show the plans of the last run that came to its
// end, and it need not take over a run that Cancel came too late to stop.
#pragma once

#include "optimizer/Search.h"
#include "optimizer/SearchRun.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

class CCalculationThread {
public:
    CCalculationThread() noexcept = default;
    // A worker still running is stopped and waited for: it works on data that its owner is
    // about to destroy.
    ~CCalculationThread();

    CCalculationThread(const CCalculationThread&) = delete;
    CCalculationThread& operator=(const CCalculationThread&) = delete;

    // Where the worker reports its end: it posts nMsg to hWnd with wParam nRun (so that the
    // window can tell an earlier run's message from the current one's) and lParam 0.
    struct Report {
        HWND hWnd = nullptr;
        UINT nMsg = 0;
        WPARAM nRun = 0;
    };

    // Starts the worker at normal priority on the job and the filled state with the search of
    // the mode (a worker started before must have been joined); both are the worker's own until
    // TakeResult. false: the thread could not be created, and nothing runs.
    bool Start(lumisect::CuttingJob job, lumisect::OptimizerState state, const Report& report,
               lumisect::SearchMode mode = lumisect::SearchMode::Exact);

    // Asks the worker to stop at once: the search unwinds and records nothing more. Does not
    // wait.
    void RequestStop() noexcept {
        m_bStop = true;
        m_bHalt = true;
    }
    bool IsStopRequested() const noexcept { return m_bStop; }
    // Asks a fewest-panes search to end now with the best plan it has found: the run ends as
    // completed. Does not wait.
    void RequestBestSoFar() noexcept { m_bHalt = true; }
    // The best plan so far was asked for, and no stop came after it: whoever takes the result
    // over shows it.
    bool IsBestSoFarRequested() const noexcept { return m_bHalt && !m_bStop; }

    // The live figures of the running search, for the progress dialog.
    const lumisect::SearchProgress& Progress() const noexcept { return m_progress; }

    // Waits until the worker has ended and lets its thread go; returns at once when none was
    // started or it was joined already.
    void Join() noexcept;

    // A worker was started and not yet joined.
    bool IsStarted() const noexcept { return m_hThread != nullptr; }

    // How the joined worker's run ended; none when it ran out of memory or threads.
    std::optional<lumisect::OptimizerOutcome> Outcome() const noexcept { return m_outcome; }
    // Whether the joined worker's list holds fewer of the equally good plans than it found,
    // as the memory limit of its plans kept it short; and that limit.
    bool PlansCappedByMemory() const noexcept { return m_bPlansCapped; }
    std::size_t MemoryLimit() const noexcept { return m_nMemoryLimit; }
    // The joined worker's job, state and plans (best first), handed over: what a run that
    // completed, or found that the job needs more than 255 panes, leaves for the program.
    void TakeResult(lumisect::CuttingJob& job, lumisect::OptimizerState& state,
                    lumisect::SolutionList& solutions) noexcept {
        job = std::move(m_job);
        state = std::move(m_state);
        solutions = std::move(m_solutions);
    }

    // Creates the worker's thread; tests put in one that fails. nullptr restores the one
    // that calls CreateThread.
    using ThreadCreator = HANDLE (*)(LPTHREAD_START_ROUTINE pfnStart, void* pParam);
    static void SetThreadCreator(ThreadCreator pfnCreate) noexcept;

    // The search a worker runs, lumisect::Optimize; tests put in one that keeps the run in
    // progress after it until they let it go. nullptr restores Optimize.
    using Search = lumisect::OptimizerResult (*)(const lumisect::CuttingJob& job,
                                                 lumisect::OptimizerState& state,
                                                 lumisect::SolutionList& solutions,
                                                 const lumisect::OptimizerParameters& parameters);
    static void SetSearch(Search pfnSearch) noexcept;

    // The memory limit of the plans of the runs started from now on (see
    // lumisect::OptimizerParameters::memoryLimit); tests lower it. 0 restores the default.
    static void SetMemoryLimit(std::size_t nBytes) noexcept;

private:
    friend DWORD WINAPI CalculationWorker(void* pParam);
    void Run() noexcept;

    lumisect::CuttingJob m_job;
    lumisect::OptimizerState m_state;
    lumisect::SolutionList m_solutions;
    Report m_report;
    lumisect::SearchMode m_mode = lumisect::SearchMode::Exact;
    // Cancel: nothing of the run is taken over.
    std::atomic<bool> m_bStop{false};
    // What the search reads: set by Cancel and by a request for the best plan so far.
    std::atomic<bool> m_bHalt{false};
    lumisect::SearchProgress m_progress;
    std::optional<lumisect::OptimizerOutcome> m_outcome;
    bool m_bPlansCapped = false;
    std::size_t m_nMemoryLimit = lumisect::kDefaultMemoryLimit;
    HANDLE m_hThread = nullptr;
};

// The worker thread's entry; pParam is its CCalculationThread. Returns 1.
DWORD WINAPI CalculationWorker(void* pParam);
