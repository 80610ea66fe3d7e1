// The version library, loaded once from the system folder at run time: a static import would be
// resolved before any of our code runs and could take a copy planted beside the program.
#pragma once

// The module handle, or null when the library cannot be loaded.
void* VersionModule();
