// Calling a library's registration entry point, which may fault: the program goes on.
#pragma once

typedef long(__stdcall* GuardedEntry)();

// Calls entry; false when it faulted (the fault is caught and the call left).
bool CallGuarded(GuardedEntry entry);
