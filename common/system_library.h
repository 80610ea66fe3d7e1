// Loading a system library at run time, from the system folder only: a copy of the same name
// beside the program or in the current folder must never be taken.
#pragma once

// The module handle (an HMODULE), or null when the library cannot be loaded.
void* LoadSystemLibrary(const char* name);

// From now on, libraries that the system's own code loads for this process by bare name come
// from the system folder as well (where the system can be told so); the current folder is
// never searched. Called first thing at start-up.
void RestrictLibrarySearchToSystem();
