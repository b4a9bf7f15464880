// The main dialog: the program's one window. Its face is a picture with image buttons drawn
// on it (rectangles, not windows); the part list (app/PartListCtrl.h) and the dimension
// fields (app/DimensionFields.h) are parts of it with classes of their own; it holds the
// optimizer's working state and runs every command of the program.
#pragma once

#include "app/DimensionFields.h"
#include "app/GifPicture.h"
#include "app/ImageButtons.h"
#include "app/PartFileDialog.h"
#include "app/PartListCtrl.h"
#include "app/PartRowText.h"
#include "framework/App.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "optimizer/CuttingJob.h"
#include "optimizer/win32/CalculationWorker.h"
#include "optimizer/win32/ProgressDlg.h"
#include "partlist/PartListCsv.h"
#include "tooltip/RichToolTip.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMainDlg : public CDialog {
public:
    // Template 127, no parent. A tip window that cannot be made ends the dialog at its
    // initialisation with -1, after a message box.
    CMainDlg() noexcept;
    ~CMainDlg() override;

    // The text after the program's name: a part list file to open at start.
    void SetCommandLine(std::wstring strCmdLine) { m_strCmdLine = std::move(strCmdLine); }

    // Part list editing. OnAdd adds one copy and says whether it did.
    bool OnAdd();
    void OnAddRepeated();
    void OnReplace();
    void OnDelete();
    void OnNew();
    void OnOpen();
    void OnSave();
    void OnCalculate();
    void OnShow();
    // The stock dialog; its OK takes the list, the offcut size and the stock file over.
    void OnStock();
    // The stock the next Calculate cuts from (an empty list: the main pane fields), the size
    // of the leftovers it keeps and the stock file they came from; the mode box shows whether
    // that stock takes the least-cost search. A result shown is withdrawn.
    void SetStock(std::vector<lumisect::StockKind> kinds, lumisect::OffcutSize keepOffcuts,
                  std::wstring strStockFile);
    // The cutting rules dialog; its OK takes the rules over.
    void OnRules();
    // The cutting table's rules the next Calculate's plans keep; any rule set takes the
    // least-cost search, which the mode box shows. A result shown is withdrawn.
    void SetTableRules(const lumisect::TableRules& rules);
    // Saves the settings and ends the dialog, which ends the program; when the part list has
    // unsaved changes, asks first whether to save them (and stays when that is cancelled or
    // the save fails).
    void OnExit();

    // Rebuilds the list from a part list file, or from a CSV file (by its extension ".csv"),
    // which leaves the main pane fields as they are; the messages of a failure are shown here.
    void LoadPartList(const std::wstring& strPath);

    // A finished calculation may be shown (the Show button is live) or not.
    void SetResultReady(bool bReady);
    bool IsResultReady() const noexcept { return m_bResultReady; }

    // Shows the fields of the current display format; with bConvert the values cross over
    // to the fields of that format and the list's cells are rewritten in it.
    void ApplyDimensionFormat(bool bConvert);
    void ToggleDimensionFormat();

    lumisect::OptimizerState& GetOptimizerState() noexcept { return m_state; }

    // The rows or the main pane changed since the list was last opened, saved or emptied by
    // New. An empty list has nothing to lose: Save writes no file of it.
    bool HasUnsavedChanges() const;

    // A worker was started and its end not yet taken in (a cancelled one may still unwind).
    bool IsCalculationRunning() const noexcept { return m_calculation.IsStarted(); }

    // The help tips of the buttons and the part list.
    CRichToolTip& GetToolTip() noexcept { return m_toolTip; }

protected:
    // The file dialog of Open and Save: the chosen file's full path, or none when cancelled.
    // Save's starts on the CSV type of the list's CSV file, when it has one, and a CSV type
    // chosen there sets m_saveCsvStyle. Tests answer it without a dialog.
    virtual std::optional<std::wstring> ChoosePartListFile(PartListDialog kind);
    // Runs the stock dialog on the stock there is; true when it ended with OK, the dialog's
    // list then in kinds. Tests answer it without a dialog.
    virtual bool RunStockDialog(std::vector<lumisect::StockKind>& kinds,
                                lumisect::OffcutSize& keepOffcuts, std::wstring& strStockFile);
    // Runs the cutting rules dialog on the rules there are; true when it ended with OK, the
    // dialog's rules then in rules. Tests answer it without a dialog.
    virtual bool RunRulesDialog(lumisect::TableRules& rules);

    bool OnInitDialog() override;
    // Enter does nothing: the dialog ends only through OnExit.
    void OnOK() override {}
    // Escape, Alt+F4 and Close leave as the Exit button does.
    void OnCancel() override { OnExit(); }
    bool PreTranslateMessage(MSG& msg) override;

    bool OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool OnCommand(int nId, int nCode, HWND hCtl) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    bool OnSysCommand(UINT nCommand, LPARAM lParam) override;
    bool OnPaint() override;
    bool OnMouseMove(UINT nFlags, POINT point) override;
    bool OnLButtonDown(UINT nFlags, POINT point) override;
    bool OnLButtonUp(UINT nFlags, POINT point) override;

private:
    void LoadPartListCsv(const std::wstring& strPath);
    void OnClickList(int nRow, int nColumn);
    // Opens the in-place editor of a Width, Height or Rotation allowed cell over it.
    void OnDblClickList(int nRow, int nColumn);
    void OnChangeMainWidth();
    void OnChangeMainHeight();
    void OnChangeSawWidth();
    void OnKillFocusMainWidth() { CheckMainPaneSide(lumisect::PaneSide::Width); }
    void OnKillFocusMainHeight() { CheckMainPaneSide(lumisect::PaneSide::Height); }

    // A change of the list's rows, reported by the list.
    void OnPartListChange(const PartListChange& change);

    void AttachControls();
    void AddAboutItemToSystemMenu();
    void CutWindowToFace();
    void LoadSettingsIntoFields();
    // The stock file of the settings, read quietly: one that cannot be read leaves the main
    // pane as the stock, as at a first start.
    void LoadSettingsStock(const std::wstring& strStockFile);
    // A stock of several kinds or a limited one, and any rule of the cutting table, take the
    // least-cost search: the mode box is then ticked and cannot be changed; otherwise it shows the
    // user's own choice.
    void UpdateModeBox();
    bool IsLeastCostForced() const;
    void LoadPictures();
    // The help tips of the image buttons and the part list.
    void AddTipTools();

    // Reads the part and the main pane from the fields of the current format (the main
    // pane is taken over even when a check then fails) and checks the part; a failed check
    // has shown its message and moved the focus.
    bool ReadAndCheckEntry(lumisect::PartListEntry& part);
    bool IsListFull();
    void CheckMainPaneSide(lumisect::PaneSide side);
    void RunImageButton(lumisect::ImageButton button);
    void InvalidateButton(lumisect::ImageButton button);
    void ShowInputMessage(std::string_view text);

    // Save's work: true when the file was written.
    bool SavePartList();
    // Before a CSV file is written over: when the file has columns that a part list does not
    // keep, whether the user wants it saved all the same.
    bool MayLoseCsvColumns(const std::filesystem::path& path);
    // The list as it stands is the one in its file (or the empty one of New).
    void MarkListClean();
    void MarkRowsChanged() noexcept { m_listChanges.bRowsChanged = true; }

    // The end of a calculation run, posted by its worker; true when nMsg was that message.
    bool OnCalculationMessage(UINT nMsg, WPARAM nRun);
    void EndCalculation(bool bResultReady);
    void ShowCalculationFailure(std::string_view text);
    void QuitForWantOfMemory();

    bool IsDecimal() const noexcept;

    // The optimizer state of the last calculation run that came to its end, with the saw
    // width of the last Calculate: a run works on a state of its own, taken over here when it
    // ends, so a cancelled run leaves this one, and what Show offers, as it was.
    lumisect::OptimizerState m_state;
    // The saw width of the last Calculate, which the settings keep.
    float m_fSawWidth = 0;
    // The calculation run: its worker, the number of the latest run (its worker's message
    // carries it) and its progress dialog.
    CCalculationThread m_calculation;
    WPARAM m_nCalculationRun = 0;
    std::unique_ptr<CProgressDlg> m_pProgressDlg;
    // What leaving would lose: whether a row was added, replaced, deleted or edited since the
    // list was last opened, saved or emptied by New, and the main pane it had then. The saw
    // width is a setting, not part of the list.
    struct ListChanges {
        bool bRowsChanged = false;
        MainPaneSize cleanMainPane;
    };
    ListChanges m_listChanges;
    // The list's file was a CSV file (opened, or saved as one), written this way: Save writes
    // CSV the same way unless its dialog chooses the other CSV type (m_saveCsvStyle).
    bool m_bCsvFile = false;
    lumisect::CsvStyle m_csvStyle = lumisect::kCommaCsv;
    lumisect::CsvStyle m_saveCsvStyle = lumisect::kCommaCsv;
    std::wstring m_strCmdLine;
    std::uint8_t m_nMainPaneEdited = 0; // bit 0: width typed since its check; bit 1: height
    CGifPicture m_picBackground;
    CGifPicture m_picShowReady;
    CGifPicture m_picFractionOff;
    CGifPicture m_picFractionOn;
    CGifPicture m_picDecimalOff;
    CGifPicture m_picDecimalOn;
    std::array<RECT, lumisect::kImageButtonCount> m_rcButtons{};
    HCURSOR m_hCursorHand = nullptr;
    HCURSOR m_hCursorNo = nullptr;
    bool m_bResultReady = false;
    bool m_bDragging = false;
    POINT m_ptDragStart{};
    CAccelerator m_accel;
    CDimensionFields m_fields;
    CPartListCtrl m_partList{[this](const PartListChange& change) { OnPartListChange(change); }};
    CCheckBox m_checkRotation;
    // Calculate runs the fewest-panes search (with a stock list of several kinds or a limited
    // one: the least-cost search); kept in the settings.
    CCheckBox m_checkFewestPanes;
    // The user's tick of that box while the stock forces it, for the settings and for when
    // the stock no longer does.
    bool m_bFewestPanesChoice = false;
    bool m_bModeForced = false;
    HICON m_hIcon = nullptr;
    CRichToolTip m_toolTip;
};
