// The standard file dialogs of the Open and Save commands.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <optional>
#include <string>

enum class PartListDialog { Open, Save };

// What the file holds: a part list, or a stock list (the stock dialog's Open and Save).
enum class FileDialogSubject { PartList, Stock };

// The file types of the Save dialog, by their place in its list: a CSV type says how the
// fields are separated. Open has one CSV type for both, which its reader tells apart.
enum class SaveFileType : DWORD { Text = 1, CsvComma = 2, CsvSemicolon = 3, AllFiles = 4 };

// The dialog's options and the buffer it writes the chosen path into. The structure points
// into the object, which is therefore neither copied nor moved.
class CPartListDialogOptions {
public:
    CPartListDialogOptions(PartListDialog kind, HWND hOwner,
                           SaveFileType saveType = SaveFileType::Text,
                           FileDialogSubject subject = FileDialogSubject::PartList);
    CPartListDialogOptions(const CPartListDialogOptions&) = delete;
    CPartListDialogOptions& operator=(const CPartListDialogOptions&) = delete;

    // Titles "Open PaneList" and "Save PaneList"; the filters "PaneList files (text files)"
    // (*.txt), for Open "CSV files (spreadsheets)" and for Save "CSV files, comma separated"
    // and "CSV files, semicolon separated (decimal comma)" (*.csv), and "All files" (*.*); no
    // read-only box; a prompt before an existing file is overwritten; Open wants a file that
    // exists, Save adds the extension of the file type chosen ("txt", or "csv" for a CSV
    // type) and starts on saveType. The size is that of the older (version 4) structure.
    OPENFILENAMEW& Get() noexcept { return m_options; }
    // The full path written by the dialog.
    std::wstring Path() const { return m_path.c_str(); }

private:
    std::wstring m_path;
    OPENFILENAMEW m_options{};
};

// Runs the dialog modally; the chosen file's full path, or none when it was cancelled (or
// could not be shown). A Save dialog starts on *pSaveType when one is given and writes the
// type chosen there. A stock list's dialogs are titled "Open stock list" and "Save stock
// list", their first type "Stock files (text files)".
std::optional<std::wstring>
RunPartListDialog(PartListDialog kind, HWND hOwner, SaveFileType* pSaveType = nullptr,
                  FileDialogSubject subject = FileDialogSubject::PartList);
