// The Open and Save commands: a part list file or a CSV file chosen in the standard file
// dialog, read by LoadPartList or written from the list.
#include "app/MainDlg.h"

#include "app/ProcessData.h"
#include "framework/Text.h"
#include "partlist/PartListCsv.h"
#include "partlist/PartListFile.h"

#include <algorithm>
#include <filesystem>
#include <span>

std::optional<std::wstring> CMainDlg::ChoosePartListFile(PartListDialog kind) {
    if (kind == PartListDialog::Open) {
        return RunPartListDialog(kind, GetHwnd());
    }
    SaveFileType type = !m_bCsvFile                   ? SaveFileType::Text
                        : m_csvStyle.separator == ';' ? SaveFileType::CsvSemicolon
                                                      : SaveFileType::CsvComma;
    std::optional<std::wstring> strPath = RunPartListDialog(kind, GetHwnd(), &type);
    // The type that keeps the file's separator keeps its decimal mark too.
    const char separator = type == SaveFileType::CsvSemicolon ? ';' : ',';
    if (strPath && (type == SaveFileType::CsvComma || type == SaveFileType::CsvSemicolon) &&
        separator != m_saveCsvStyle.separator) {
        m_saveCsvStyle = separator == ';' ? lumisect::kSemicolonCsv : lumisect::kCommaCsv;
    }
    return strPath;
}

bool CMainDlg::MayLoseCsvColumns(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return true;
    }
    const std::vector<std::string> columns = lumisect::CsvColumnsNotKept(path);
    if (columns.empty()) {
        return true;
    }
    const std::string question =
        lumisect::CsvColumnsLostQuestion(Narrow(path.filename().wstring()), columns);
    return ShowMessage(GetHwnd(), Widen(question), Widen(lumisect::kMessageCaption),
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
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
    // A CSV file is written as the list's own was, unless the dialog chooses otherwise.
    m_saveCsvStyle = m_csvStyle;
    const std::optional<std::wstring> strPath = ChoosePartListFile(PartListDialog::Save);
    if (!strPath) {
        return false;
    }
    const std::filesystem::path path(*strPath);
    const bool bCsv = lumisect::IsCsvPath(path);
    if (bCsv && !MayLoseCsvColumns(path)) {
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
        lumisect::PartListContent content =
            lumisect::PartListOfRows(mainPane.width, mainPane.height, rows);
        // The list's stock goes with it, so that it opens again on the stock it is cut from;
        // without a stock list the file is what it always was.
        content.stock = g_process.stock;
        // A CSV file holds the parts only: one row each, quantity 1.
        error = bCsv ? lumisect::WritePartListCsvFile(path, content.parts, m_saveCsvStyle)
                     : lumisect::WritePartListFile(path, content);
    }
    if (error != lumisect::PartListError::None) {
        // Nothing was written, and the main pane is not taken over.
        ShowMessage(GetHwnd(), Widen(lumisect::PartListErrorText(error)),
                    Widen(lumisect::kMessageCaption), MB_OK | MB_ICONSTOP);
        return false;
    }
    g_process.mainWidth = mainPane.width;
    g_process.mainHeight = mainPane.height;
    m_bCsvFile = bCsv;
    m_csvStyle = bCsv ? m_saveCsvStyle : lumisect::kCommaCsv;
    MarkListClean();
    return true;
}

void CMainDlg::LoadPartListCsv(const std::wstring& strPath) {
    lumisect::CsvReadResult read;
    std::size_t nRows = 0;
    {
        const CWaitCursor wait;
        const CRedrawOff redraw(m_partList.Window());
        m_partList.DeleteAllRows();
        // The main pane is not in the file: its fields keep their values.
        read = lumisect::ReadPartListCsvFile(std::filesystem::path(strPath));
        nRows = std::min(read.parts.size(), static_cast<std::size_t>(lumisect::kMaxListRows));
        m_partList.AppendRows(std::span(read.parts).first(nRows));
        UpdateModeBox();
    }
    // The list was emptied, whatever the file held: a finished result is withdrawn.
    SetResultReady(false);
    MarkListClean();
    m_bCsvFile = read.error == lumisect::PartListError::None;
    m_csvStyle = m_bCsvFile ? read.style : lumisect::kCommaCsv;
    if (read.error != lumisect::PartListError::None) {
        ShowMessage(GetHwnd(), Widen(lumisect::CsvErrorMessage(read)),
                    Widen(lumisect::kMessageCaption), MB_OK | MB_ICONSTOP);
        return;
    }
    // The parts the list has no room for are left out, out loud.
    if (read.parts.size() > nRows) {
        IsListFull();
    }
    const std::string strSkipped = lumisect::CsvSkippedMessage(read);
    if (!strSkipped.empty()) {
        ShowMessage(GetHwnd(), Widen(strSkipped), Widen(lumisect::kMessageCaption),
                    MB_OK | MB_ICONSTOP);
    }
}
