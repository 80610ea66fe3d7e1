// The parts of shell_handled.dll: the exception and its handler (shell_handled.cpp), and the
// handler frame around the raise, which differs per architecture (shell_handled_x86.cpp,
// shell_handled_x64.cpp).
#pragma once
#include <windows.h>

// Notes the exception as handled and lets the raise return; any other exception goes on to the
// next handler.
EXCEPTION_DISPOSITION ContinueAfterOwnException(EXCEPTION_RECORD* record);
// Raises the exception that ContinueAfterOwnException handles.
void RaiseOwnException();
// Calls RaiseOwnException inside a handler frame whose handler is ContinueAfterOwnException.
void RaiseInOwnHandlerFrame();
