// The default install directory of a language set, with a directory remembered by an earlier
// installation (registry value or INI key).
#pragma once
#include "package/store.h"

// Leaves the default install directory of the set in g_run.installDirectory.
void ResolveDefaultDirectory(const LanguageSet& set);

// Replaces each component of an existing path by its name as stored on disk.
void NormalisePathCase(char* path);
