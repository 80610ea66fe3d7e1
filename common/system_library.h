// Loading a system library at run time, from the system folder only: a copy of the same name
// beside the program or in the current folder must never be taken.
#pragma once

// The module handle (an HMODULE), or null when the library cannot be loaded.
void* LoadSystemLibrary(const char* name);
