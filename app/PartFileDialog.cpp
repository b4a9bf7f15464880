/*
 * Runs the standard Open and Save dialogs for part lists and stock lists. RunPartListDialog builds
 * an options object, whose constructor picks filter and title by kind and subject, and hands its
 * structure to the system dialog. The path, and for Save the chosen type, are read back out of the
 * same object, so it must outlive both reads.
 */
#include "app/PartFileDialog.h"

namespace {

// Pairs of a description and a pattern, the list ended by an empty string. Save's CSV types
// are in the order of SaveFileType.
constexpr wchar_t kOpenFilter[] =
    L"PaneList files (text files)\0*.txt\0CSV files (spreadsheets)\0*.csv\0All files\0*.*\0";
// The closing \0 and the literal's own terminator together make the empty string that ends the
// list.
constexpr wchar_t kSaveFilter[] = L"PaneList files (text files)\0*.txt\0"
                                  L"CSV files, comma separated\0*.csv\0"
                                  L"CSV files, semicolon separated (decimal comma)\0*.csv\0"
                                  L"All files\0*.*\0";
constexpr wchar_t kStockOpenFilter[] =
    L"Stock files (text files)\0*.txt\0CSV files (spreadsheets)\0*.csv\0All files\0*.*\0";
// Shares the SaveFileType numbers with kSaveFilter, so a type added or moved in one must change in
// the other too: CsvSemicolon = 3 selects the third pair in both.
constexpr wchar_t kStockSaveFilter[] = L"Stock files (text files)\0*.txt\0"
                                       L"CSV files, comma separated\0*.csv\0"
                                       L"CSV files, semicolon separated (decimal comma)\0*.csv\0"
                                       L"All files\0*.*\0";

// Room for a long path: the dialog fails rather than cut a longer one.
constexpr std::size_t kPathChars = 32768;

} // namespace

CPartListDialogOptions::CPartListDialogOptions(PartListDialog kind, HWND hOwner,
                                               SaveFileType saveType, FileDialogSubject subject)
    : m_path(kPathChars, L'\0') {
    const bool bOpen = kind == PartListDialog::Open;
    const bool bStock = subject == FileDialogSubject::Stock;
    m_options.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    m_options.hwndOwner = hOwner;
    m_options.lpstrFilter = bStock ? (bOpen ? kStockOpenFilter : kStockSaveFilter)
                                   : (bOpen ? kOpenFilter : kSaveFilter);
    m_options.nFilterIndex = bOpen ? 1 : static_cast<DWORD>(saveType);
    // The buffer starts as zeros, so the dialog opens with no file name filled in.
    m_options.lpstrFile = m_path.data();
    m_options.nMaxFile = static_cast<DWORD>(m_path.size());
    m_options.lpstrTitle = bStock ? (bOpen ? L"Open stock list" : L"Save stock list")
                                  : (bOpen ? L"Open PaneList" : L"Save PaneList");
    m_options.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (bOpen) {
        m_options.Flags |= OFN_FILEMUSTEXIST;
    } else {
        m_options.lpstrDefExt = L"txt";
    }
}

std::optional<std::wstring> RunPartListDialog(PartListDialog kind, HWND hOwner,
                                              SaveFileType* pSaveType, FileDialogSubject subject) {
    CPartListDialogOptions options(kind, hOwner,
                                   pSaveType != nullptr ? *pSaveType : SaveFileType::Text, subject);
    const BOOL bChosen = kind == PartListDialog::Open ? GetOpenFileNameW(&options.Get())
                                                      : GetSaveFileNameW(&options.Get());
    if (bChosen == FALSE) {
        return std::nullopt;
    }
    if (pSaveType != nullptr && kind == PartListDialog::Save) {
        // The dialog has overwritten the index with the user's choice: 2 becomes CsvComma, and a
        // value outside 1 to 4 falls back to AllFiles. A cancelled dialog returned above, leaving
        // *pSaveType as it was.
        const DWORD nType = options.Get().nFilterIndex;
        *pSaveType =
            nType >= 1 && nType <= 4 ? static_cast<SaveFileType>(nType) : SaveFileType::AllFiles;
    }
    return options.Path();
}
