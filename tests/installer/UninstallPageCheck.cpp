// Checks the uninstaller's page of options as a user sees it: finds the window with the
// given title, reads the first item of its list of components and tells whether its whole
// text is in view, without a horizontal scroll bar; then cancels the uninstaller.
//
//   uninstall_page_check.exe TITLE TEXT
//
// Exit status 0 when the item reads TEXT and shows in full, 1 when not, 2 when the page
// did not come within 30 s. The list belongs to the uninstaller's process, so the item is
// read through memory taken in that process.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kWaitMs = 30000;

// The top-level window whose title is the given one, give or take spaces at its end (NSIS
// ends the uninstaller's caption with one).
HWND FindWindowTitled(const std::string& title) {
    struct Search {
        const std::string* title;
        HWND found;
    } search{&title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            char text[256] = {};
            GetWindowTextA(window, text, 256);
            std::string caption = text;
            while (!caption.empty() && caption.back() == ' ')
                caption.pop_back();
            if (caption == *s->title && IsWindowVisible(window)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindChildOfClass(HWND parent, const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        HWND found;
    } search{className, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (lstrcmpiW(name, s->className) == 0 && IsWindowVisible(child)) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Memory in another process, for the parameters of a message sent to one of its windows.
class CRemoteBlock {
public:
    CRemoteBlock(HANDLE process, size_t size)
        : m_hProcess(process),
          m_pBlock(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
    ~CRemoteBlock() {
        if (m_pBlock != nullptr)
            VirtualFreeEx(m_hProcess, m_pBlock, 0, MEM_RELEASE);
    }
    CRemoteBlock(const CRemoteBlock&) = delete;
    CRemoteBlock& operator=(const CRemoteBlock&) = delete;

    char* Address() const { return static_cast<char*>(m_pBlock); }
    bool Write(size_t offset, const void* data, size_t size) const {
        return WriteProcessMemory(m_hProcess, Address() + offset, data, size, nullptr) != 0;
    }
    bool Read(size_t offset, void* data, size_t size) const {
        return ReadProcessMemory(m_hProcess, Address() + offset, data, size, nullptr) != 0;
    }

private:
    HANDLE m_hProcess;
    void* m_pBlock;
};

std::string Narrow(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    result.resize(result.size() - 1);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: uninstall_page_check TITLE TEXT\n");
        return 2;
    }
    const std::string title = argv[1];
    const std::string expected = argv[2];

    HWND window = nullptr;
    HWND tree = nullptr;
    HTREEITEM item = nullptr;
    for (DWORD waited = 0; waited < kWaitMs && item == nullptr; waited += 100) {
        Sleep(100);
        window = FindWindowTitled(title);
        tree = window != nullptr ? FindChildOfClass(window, WC_TREEVIEWW) : nullptr;
        if (tree != nullptr)
            item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    }
    if (item == nullptr) {
        std::fprintf(stderr, "uninstall_page_check: %s \"%s\"%s\n",
                     window == nullptr ? "no window" : "no list of components in", title.c_str(),
                     tree == nullptr ? "" : " (the list is empty)");
        return 2;
    }

    DWORD processId = 0;
    GetWindowThreadProcessId(tree, &processId);
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) {
        std::fprintf(stderr, "uninstall_page_check: cannot open the uninstaller's process\n");
        return 2;
    }

    // The item's text, and the rectangle its text takes, in the list's client coordinates.
    constexpr size_t kTextChars = 256;
    constexpr size_t kTextOffset = 256;
    CRemoteBlock block(process, kTextOffset + kTextChars * sizeof(wchar_t));
    TVITEMW query{};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = reinterpret_cast<wchar_t*>(block.Address() + kTextOffset);
    query.cchTextMax = static_cast<int>(kTextChars);
    wchar_t text[kTextChars] = {};
    RECT textRect{};
    std::memcpy(&textRect, &item, sizeof item); // TVM_GETITEMRECT takes the item in the RECT
    bool read =
        block.Address() != nullptr && block.Write(0, &query, sizeof query) &&
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block.Address())) &&
        block.Read(kTextOffset, text, sizeof text - sizeof(wchar_t)) &&
        block.Write(0, &textRect, sizeof textRect) &&
        SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(block.Address())) &&
        block.Read(0, &textRect, sizeof textRect);
    CloseHandle(process);

    RECT client{};
    GetClientRect(tree, &client);
    const bool scrollBar = (GetWindowLongW(tree, GWL_STYLE) & WS_HSCROLL) != 0;
    const std::string itemText = Narrow(text);
    std::printf("item \"%s\": its text from x %ld to %ld in a list %ld wide, %s\n",
                itemText.c_str(), textRect.left, textRect.right, client.right,
                scrollBar ? "with a horizontal scroll bar" : "no horizontal scroll bar");

    // Done with the page: the uninstaller ends without removing anything.
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);

    if (!read) {
        std::fprintf(stderr, "uninstall_page_check: cannot read the item\n");
        return 2;
    }
    const bool inView = textRect.left >= 0 && textRect.right <= client.right && !scrollBar;
    return itemText == expected && inView ? 0 : 1;
}
