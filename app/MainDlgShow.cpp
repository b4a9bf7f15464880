// The Show command: the result dialog on plan 1, pane 1 of the last calculation.
#include "app/MainDlg.h"

#include "app/ProcessData.h"
#include "result/ResultDlg.h"

void CMainDlg::OnShow() {
    g_process.resultSelection = ResultSelection{0, 1};
    CResultDlg dlgResult(g_process.job, g_process.solutions, g_process.dimensionFormat,
                         m_state.bestPaneCount, g_process.resultSelection);
    dlgResult.SetShowCuts(g_process.showCuts);
    // The result dialog has no parent of its own; the main dialog owns it and stays
    // disabled while it runs, so that no calculation can start under it.
    dlgResult.DoModal(GetHwnd());
    g_process.showCuts = dlgResult.GetShowCuts();
}
