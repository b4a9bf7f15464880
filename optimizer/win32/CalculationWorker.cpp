#include "optimizer/win32/CalculationWorker.h"

#include <utility>

namespace {

HANDLE CreateWorkerThread(LPTHREAD_START_ROUTINE pfnStart, void* pParam) {
    return CreateThread(nullptr, 0, pfnStart, pParam, 0, nullptr);
}

CCalculationThread::ThreadCreator g_pfnCreateThread = &CreateWorkerThread;
CCalculationThread::Search g_pfnSearch = &lumisect::Optimize;
std::size_t g_nMemoryLimit = lumisect::kDefaultMemoryLimit;

} // namespace

CCalculationThread::~CCalculationThread() {
    RequestStop();
    Join();
}

void CCalculationThread::SetThreadCreator(ThreadCreator pfnCreate) noexcept {
    g_pfnCreateThread = pfnCreate != nullptr ? pfnCreate : &CreateWorkerThread;
}

void CCalculationThread::SetSearch(Search pfnSearch) noexcept {
    g_pfnSearch = pfnSearch != nullptr ? pfnSearch : &lumisect::Optimize;
}

void CCalculationThread::SetMemoryLimit(std::size_t nBytes) noexcept {
    g_nMemoryLimit = nBytes != 0 ? nBytes : lumisect::kDefaultMemoryLimit;
}

bool CCalculationThread::Start(lumisect::CuttingJob job, lumisect::OptimizerState state,
                               const Report& report, lumisect::SearchMode mode) {
    m_job = std::move(job);
    m_state = std::move(state);
    // The first plan a run records clears what the list held, so a run that completes may as
    // well start from an empty one.
    m_solutions.clear();
    m_report = report;
    m_mode = mode;
    m_bStop = false;
    m_bHalt = false;
    // The figures of an earlier run are not this one's.
    m_progress.bestPanes = 0;
    m_progress.lowerBound = 0;
    m_outcome.reset();
    m_bPlansCapped = false;
    m_nMemoryLimit = g_nMemoryLimit;
    m_hThread = g_pfnCreateThread(&CalculationWorker, this);
    return m_hThread != nullptr;
}

void CCalculationThread::Join() noexcept {
    if (m_hThread == nullptr) {
        return;
    }
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
}

void CCalculationThread::Run() noexcept {
    try {
        lumisect::SearchRun run;
        // Every hardware thread: the exact search's plans are the same for every count.
        run.threads = lumisect::HardwareThreads();
        run.stopRequest = &m_bHalt;
        run.mode = m_mode;
        run.memoryLimit = m_nMemoryLimit;
        if (m_mode == lumisect::SearchMode::FewestPanes) {
            // The progress dialog shows its best pane count and lower bound; the run ends at
            // the mode's time limit.
            run.progress = &m_progress;
        }
        const lumisect::OptimizerResult result =
            lumisect::RunSearch(g_pfnSearch, run, m_job, m_state, m_solutions);
        m_outcome = result.outcome;
        m_bPlansCapped = result.plansCappedByMemory;
    } catch (...) {
        // What a search can fail of is memory, or threads for its helpers (std::bad_alloc,
        // std::system_error); no exception leaves a thread's entry. The window that gets
        // the message says so and the program ends.
        m_outcome.reset();
    }
    PostMessageW(m_report.hWnd, m_report.nMsg, m_report.nRun, 0);
}

DWORD WINAPI CalculationWorker(void* pParam) {
    static_cast<CCalculationThread*>(pParam)->Run();
    return 1;
}
