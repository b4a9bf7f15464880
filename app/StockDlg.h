// The stock dialog (template 162): the kinds of sheet the plans are cut from, edited as the
// part list is (a click on a row loads it into the fields; Add, Replace, Remove), opened from
// and saved to stock files, and the least size of a leftover kept as a new offcut. The kind in
// the fields has its flaws in a small list of its own (Add flaw, Remove flaw), which go with the
// kind on Add and Replace. OK hands the list back to the opener; Cancel leaves it as it was.
#pragma once

#include "app/PartFileDialog.h"
#include "app/StockEntry.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "optimizer/CuttingJob.h"
#include "partlist/PartListCsv.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CStockDlg : public CDialog {
public:
    // The list, the offcut size and the stock file (empty: none) the dialog starts with.
    CStockDlg(std::vector<lumisect::StockKind> kinds, lumisect::OffcutSize keepOffcuts,
              std::wstring strStockFile) noexcept;

    // After OK: the list, the offcut size, and the file last opened or saved (empty when the
    // list was emptied, so that no file comes back at the next start).
    const std::vector<lumisect::StockKind>& GetKinds() const noexcept { return m_kinds; }
    lumisect::OffcutSize GetKeepOffcuts() const noexcept { return m_keepOffcuts; }
    const std::wstring& GetStockFile() const noexcept { return m_strStockFile; }

    // The buttons. Add and Replace read the fields and show why they refuse a kind.
    void OnAdd();
    void OnReplace();
    void OnRemove();
    void OnOpen();
    void OnSave();
    // The flaw of the flaw fields onto the kind in the fields (its sheet from the width and
    // height fields), and the selected flaw off it; a refused flaw is said.
    void OnAddFlaw();
    void OnRemoveFlaw();
    // Reads a stock file (text, or CSV by its extension) into the list; a file that cannot be
    // read shows its message and leaves the list as it was. true when the list was read.
    bool LoadStockFile(const std::wstring& strPath);
    // Writes the list; a failure shows its message. true when the file was written.
    bool SaveStockFile(const std::wstring& strPath, lumisect::CsvStyle style);

protected:
    // The file dialog of Open and Save: the chosen path, or none when cancelled; a Save that
    // chose a semicolon CSV type sets m_saveCsvStyle. Tests answer it without a dialog.
    virtual std::optional<std::wstring> ChooseStockFile(PartListDialog kind);

    bool OnInitDialog() override;
    // Reads the offcut size; a size that is not a number of 0 or more is refused aloud.
    void OnOK() override;
    bool OnCommand(int nId, int nCode, HWND hCtl) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;

    lumisect::CsvStyle m_saveCsvStyle = lumisect::kCommaCsv;

private:
    void AttachControls();
    void FillList();
    void WriteRow(int nRow, const lumisect::StockKind& kind);
    void ShowKindInFields(int nRow);
    void FillFlawList();
    bool ReadEntry(lumisect::StockKind& kind);
    void ShowInputMessage(std::string_view text) const;
    void ShowFileMessage(std::string_view text, bool bWrongFormat) const;
    std::wstring FieldText(int nId) const;

    std::vector<lumisect::StockKind> m_kinds;
    lumisect::OffcutSize m_keepOffcuts;
    std::wstring m_strStockFile;
    CListView m_list;
    CCheckBox m_checkOffcut;
    // The flaws of the kind in the fields, and their list.
    std::vector<lumisect::Flaw> m_entryFlaws;
    CListView m_flawList;
};
