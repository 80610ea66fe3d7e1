// A self-registering library that raises an exception and handles it itself, in a handler frame
// of its own, before it registers: the installer's guard around the entry point must not take
// that exception for a fault of the library. Registering sets HKCU\Software\TovikTests\Server
// "Registered" to the library's path once the library's handler has let the call go on.
#include <windows.h>

#include "tests/win/shell_fixtures/registered_value.h"
#include "tests/win/shell_fixtures/shell_handled.h"

static HMODULE g_module;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

volatile bool g_exceptionHandled;

EXCEPTION_DISPOSITION ContinueAfterOwnException(EXCEPTION_RECORD* record) {
  if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || (record->ExceptionFlags & EXCEPTION_UNWIND))
    return ExceptionContinueSearch;
  g_exceptionHandled = true;
  return ExceptionContinueExecution;
}

// An access violation's code, raised as a continuable exception: a guard that acted on fault
// codes wherever they were raised would end the call here.
void RaiseOwnException() { RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr); }

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
  g_exceptionHandled = false;
  RaiseInOwnHandlerFrame();
  return g_exceptionHandled ? SetRegisteredValue(g_module) : E_FAIL;
}
