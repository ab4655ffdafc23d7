/*
 * Holds the debug flag in one file-local variable, false until set.
 */
#include "app/core/DebugMode.h"

namespace {

bool g_bDebugMode = false;

}  // namespace

bool IsDebugMode() { return g_bDebugMode; }

void SetDebugMode(bool bDebug) { g_bDebugMode = bDebug; }
