#include "app/PartFileDialog.h"

namespace {

// Pairs of a description and a pattern, the list ended by an empty string.
constexpr wchar_t kFilter[] =
    L"PaneList files (text files)\0*.txt\0CSV files (spreadsheets)\0*.csv\0All files\0*.*\0";

// Room for a long path: the dialog fails rather than cut a longer one.
constexpr std::size_t kPathChars = 32768;

} // namespace

CPartListDialogOptions::CPartListDialogOptions(PartListDialog kind, HWND hOwner)
    : m_path(kPathChars, L'\0') {
    const bool bOpen = kind == PartListDialog::Open;
    m_options.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    m_options.hwndOwner = hOwner;
    m_options.lpstrFilter = kFilter;
    m_options.nFilterIndex = 1;
    m_options.lpstrFile = m_path.data();
    m_options.nMaxFile = static_cast<DWORD>(m_path.size());
    m_options.lpstrTitle = bOpen ? L"Open PaneList" : L"Save PaneList";
    m_options.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (bOpen) {
        m_options.Flags |= OFN_FILEMUSTEXIST;
    } else {
        m_options.lpstrDefExt = L"txt";
    }
}

std::optional<std::wstring> RunPartListDialog(PartListDialog kind, HWND hOwner) {
    CPartListDialogOptions options(kind, hOwner);
    const BOOL bChosen = kind == PartListDialog::Open ? GetOpenFileNameW(&options.Get())
                                                      : GetSaveFileNameW(&options.Get());
    if (bChosen == FALSE) {
        return std::nullopt;
    }
    return options.Path();
}
