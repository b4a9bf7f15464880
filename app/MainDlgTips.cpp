// The main dialog's help tips: one tool per image button over its hit rectangle, with the
// information sign, and one for the part list control as a whole, without icon.
#include "app/MainDlg.h"

#include "res/resource.h"

using lumisect::ImageButton;

namespace {

// Pairs a button with the text of its tip. The texts are string literals, so the pointers stay
// valid for the whole run and nobody has to free them.
struct ButtonTip {
    // Picks the hit rectangle too: AddTipTools uses the value as an index into m_rcButtons.
    ImageButton button;
    const wchar_t* pszText;
};

// The buttons before the part list, in the order their tools are registered.
constexpr ButtonTip kButtonTips[] = {
    {ImageButton::Add,
     L"<b><ct=0x0000FF><al_c>Add</b><br><ct=0x00AA00><hr=100%></ct><br>"
     L"Press this button to add a new<br>individual part to the part list !<br><br>"
     L"Press <b><ct=0xAA0000>Ctrl+A</b></ct> to add the part<br>"
     L"more times to the list"},
    {ImageButton::Replace, L"<b><ct=0x0000FF><al_c>Replace</b><br><ct=0x00AA00><hr=100%></ct><br>"
                           L"Press this button to replace the dimensions<br>"
                           L"of the selected individal part in the part list<br>"
                           L"with the new values in the left!<br><b><ct=0xAA0000>Ctrl+R</b>"},
    {ImageButton::Remove,
     L"<b><ct=0x0000FF><al_c>Remove</b><br><ct=0x00AA00><hr=100%></ct><br>"
     L"Press this button to remove<br>"
     L"the selected individual part from the part list!<br><b><ct=0xAA0000>Ctrl+D</b>"},
    {ImageButton::New, L"<b><ct=0x0000FF><al_c>New</b><br><ct=0x00AA00><hr=100%></ct><br>"
                       L"Press this button to remove<br>each individual part from the part list!"},
    {ImageButton::Open, L"<b><ct=0x0000FF><al_c>Open</b><br><ct=0x00AA00><hr=100%></ct><br>"
                        L"Press this button to load<br>an already saved individual part list!"},
    {ImageButton::Save, L"<b><ct=0x0000FF><al_c>Save</b><br><ct=0x00AA00><hr=100%></ct><br>"
                        L"Press this button to save<br>the individual part list!"},
    {ImageButton::Calculate,
     L"<b><ct=0x0000FF><al_c>Calculate</b><br><ct=0x00AA00><hr=100%></ct><br>"
     L"Press this button to start the optimizing process!<br>"},
    {ImageButton::Show, L"<b><ct=0x0000FF><al_c>Show</b><br><ct=0x00AA00><hr=100%></ct><br>"
                        L"Press this button to show the solution!<br>"},
    {ImageButton::Decimal, L"<b><ct=0x0000FF><al_c>Decimal</b><br><ct=0x00AA00><hr=100%></ct><br>"
                           L"When this button is pressed<br>"
                           L"all the dimensions are displayed as decimal numbers."},
    {ImageButton::Fractional,
     L"<b><ct=0x0000FF><al_c>Fractional</b><br><ct=0x00AA00><hr=100%></ct><br>"
     L"When this button is pressed<br>"
     L"all the dimensions are displayed as fractional numbers."},
};

// Not in the table above, whose entries each need a button and its rectangle: this tip goes to the
// list control's own window.
constexpr const wchar_t* kPartListTip =
    L"<b><ct=0x0000FF><al_c>Part list</b><br><ct=0x00AA00><hr=100%></ct><br>"
    L"This is the list of the individual parts which will be cut !<br>"
    L"Use the buttons above to add, replace and remove individual parts !";

// Kept apart from kButtonTips since the Exit tool is registered after the part list's, and the
// table's tools before it.
constexpr const wchar_t* kExitTip =
    L"<b><ct=0x0000FF><al_c>Exit</b><br><ct=0x00AA00><hr=100%></ct><br>"
    L"Press this button to exit the program !<br><b><ct=0xAA0000>Alt+F4</b>";

} // namespace

// Registers the table's tools in table order, then the part list's, then Exit's.
void CMainDlg::AddTipTools() {
    const auto addButton = [this](ImageButton button, const wchar_t* pszText) {
        // The tool names the dialog as its window, and the rectangle narrows it to one button. The
        // enumerator's number is the index, so a new button needs an entry in m_rcButtons as well
        // as a text.
        m_toolTip.AddTool(this, pszText, IDI_INFO_SIGN, 0, 0,
                          &m_rcButtons[static_cast<std::size_t>(button)], 0);
    };
    for (const ButtonTip& tip : kButtonTips) {
        addButton(tip.button, tip.pszText);
    }
    // No rectangle is passed here. The null is written as an HICON to state that an icon handle is
    // meant, not a resource ID like the one the buttons pass.
    m_toolTip.AddTool(&m_partList.Window(), kPartListTip, HICON{nullptr}, nullptr, 0);
    addButton(ImageButton::Exit, kExitTip);
}
