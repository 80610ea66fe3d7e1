// A self-registering library whose registration entry point faults.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return S_OK;
}
