// The application object: runs the main dialog, whose end is the program's end.
#pragma once

#include "framework/App.h"

class CMainApp : public CApp {
public:
    // Runs the main dialog modally with the command line's file; returns the exit code.
    int InitInstance();
};
