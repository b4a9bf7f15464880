#include "app/MainApp.h"

#include "app/MainDlg.h"

#include <string>

namespace {

// The whole text after the program's name is the file name; a shell that opens a file with
// blanks in its path passes it in quotes, which are no part of the name.
std::wstring FileNameOf(std::wstring strArguments) {
    if (strArguments.size() >= 2 && strArguments.front() == L'"' &&
        strArguments.back() == L'"') {
        return strArguments.substr(1, strArguments.size() - 2);
    }
    return strArguments;
}

} // namespace

int CMainApp::InitInstance() {
    CMainDlg dlg;
    dlg.SetCommandLine(FileNameOf(GetCommandArguments()));
    return Run(dlg);
}
