// The Open and Save commands: a part list file chosen in the standard file dialog, read by
// LoadPartList or written from the list.
#include "app/MainDlg.h"

#include "app/PartListFile.h"
#include "app/ProcessData.h"
#include "framework/Text.h"

#include <filesystem>

std::optional<std::wstring> CMainDlg::ChoosePartListFile(PartListDialog kind) {
    return RunPartListDialog(kind, GetHwnd());
}

void CMainDlg::OnOpen() {
    if (const std::optional<std::wstring> strPath = ChoosePartListFile(PartListDialog::Open)) {
        LoadPartList(*strPath);
    }
}

void CMainDlg::OnSave() {
    SavePartList();
}

bool CMainDlg::SavePartList() {
    if (m_partList.GetRowCount() == 0) {
        return false;
    }
    const std::optional<std::wstring> strPath = ChoosePartListFile(PartListDialog::Save);
    if (!strPath) {
        return false;
    }
    const MainPaneSize mainPane = m_fields.ReadMainPane();
    lumisect::PartListError error = lumisect::PartListError::None;
    {
        // Every cell of a long list is read back: the wait cursor shows meanwhile.
        const CWaitCursor wait;
        const std::vector<lumisect::PartCells> cells = m_partList.ReadCells();
        const std::vector<lumisect::PartRow> rows =
            lumisect::ReadPartRows(cells, g_process.dimensionFormat);
        error = lumisect::WritePartListFile(
            std::filesystem::path(*strPath),
            lumisect::PartListOfRows(mainPane.width, mainPane.height, rows));
    }
    if (error != lumisect::PartListError::None) {
        // Nothing was written, and the main pane is not taken over.
        ShowMessage(GetHwnd(), Widen(lumisect::PartListErrorText(error)),
                    Widen(lumisect::kMessageCaption), MB_OK | MB_ICONSTOP);
        return false;
    }
    g_process.job.mainWidth = mainPane.width;
    g_process.job.mainHeight = mainPane.height;
    MarkListClean();
    return true;
}
