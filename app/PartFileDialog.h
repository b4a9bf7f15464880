// The standard file dialogs of the Open and Save commands.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <optional>
#include <string>

enum class PartListDialog { Open, Save };

// The dialog's options and the buffer it writes the chosen path into. The structure points
// into the object, which is therefore neither copied nor moved.
class CPartListDialogOptions {
public:
    CPartListDialogOptions(PartListDialog kind, HWND hOwner);
    CPartListDialogOptions(const CPartListDialogOptions&) = delete;
    CPartListDialogOptions& operator=(const CPartListDialogOptions&) = delete;

    // Titles "Open PaneList" and "Save PaneList"; the filters "PaneList files (text files)"
    // (*.txt), "CSV files (spreadsheets)" (*.csv) and "All files" (*.*); no read-only box; a
    // prompt before an existing file is overwritten; Open wants a file that exists, Save adds
    // the extension of the file type chosen ("txt", or "csv" for the CSV type). The size is
    // that of the older (version 4) structure.
    OPENFILENAMEW& Get() noexcept { return m_options; }
    // The full path written by the dialog.
    std::wstring Path() const { return m_path.c_str(); }

private:
    std::wstring m_path;
    OPENFILENAMEW m_options{};
};

// Runs the dialog modally; the chosen file's full path, or none when it was cancelled (or
// could not be shown).
std::optional<std::wstring> RunPartListDialog(PartListDialog kind, HWND hOwner);
