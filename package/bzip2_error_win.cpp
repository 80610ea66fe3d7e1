// bzip2 is built without its stdio part and calls this on an internal consistency failure,
// which no input can cause: the library state is broken, so the run cannot go on.
#include <windows.h>

extern "C" void bz_internal_error(int errorCode) { ExitProcess((UINT)-1); }
