// The entry point of Lumisect.exe.
#include "app/MainApp.h"
#include "measure/FractionEditCtl.h"

#include <windows.h>

namespace {
// The one application object, for the whole run.
CMainApp g_app;
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The face's pictures come through the OLE picture loader.
    const HRESULT hrOle = OleInitialize(nullptr);
    CFractionEditCtl::RegisterWindowClasses();
    const int nExitCode = g_app.InitInstance();
    if (SUCCEEDED(hrOle)) {
        OleUninitialize();
    }
    return nExitCode;
}
