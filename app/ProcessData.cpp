/*
 * Defines the one g_process object, which starts from its members' defaults.
 */
#include "app/ProcessData.h"

ProcessData g_process;
