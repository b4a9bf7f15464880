// The application object, and the small resource and message-box helpers around it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

class CDialog;

// Runs one modal dialog as the whole program: the dialog's loop is the program's message
// loop, and its end is the program's end. A program derives its application class from
// this one.
class CApp {
public:
    CApp() noexcept = default;
    virtual ~CApp() = default;
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // Registers the common control classes, runs the dialog modally without owner and
    // returns the process exit code: 0 when the dialog ended, 1 when it could not be created.
    int Run(CDialog& dialog);

    // The command line after the program's name and the blanks behind it.
    static std::wstring GetCommandArguments();
    // The same from a given command line, as GetCommandLine has it.
    static std::wstring_view ArgumentsOf(std::wstring_view commandLine) noexcept;
};

// An accelerator table: one from the resources (the system frees those with the program),
// or one built from entries, destroyed with the object.
class CAccelerator {
public:
    CAccelerator() noexcept = default;
    ~CAccelerator();
    CAccelerator(const CAccelerator&) = delete;
    CAccelerator& operator=(const CAccelerator&) = delete;

    bool Load(UINT nResourceId) noexcept;
    bool Create(const ACCEL* pEntries, int nCount) noexcept;
    HACCEL Get() const noexcept { return m_hAccel; }
    // Translates a key message into WM_COMMAND for hWnd; true when it did.
    bool Translate(HWND hWnd, MSG& msg) const noexcept;

private:
    void Reset() noexcept;

    HACCEL m_hAccel = nullptr;
    bool m_bCreated = false;
};

// MessageBox with std::wstring texts (the name MessageBox is a windows.h macro).
int ShowMessage(HWND hOwner, const std::wstring& text, const std::wstring& caption,
                UINT nFlags) noexcept;

// A string of the program's string table; empty when it has none of that id.
std::wstring LoadResString(UINT nId);
