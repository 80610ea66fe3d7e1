// Calling a library's registration entry point, which may fault: the program goes on. The guard
// differs per architecture (guarded_call_x86.cpp, guarded_call_x64.cpp); on both, only an
// exception that the library does not handle itself ends the call.
#pragma once

typedef long(__stdcall* GuardedEntry)();

// Calls entry; false when it raised an exception that it left unhandled (the call is then left,
// and the exception goes no further).
bool CallGuarded(GuardedEntry entry);
