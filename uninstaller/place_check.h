// The check that the program runs from the place the installation put it. Relative records count
// from the program's own folder: a copy of the program elsewhere, or the whole folder moved,
// would remove the files of the same names around it.
#pragma once
#include <stddef.h>

#include "uninstaller/uninstall_data.h"

// True when group g may be removed by this program; otherwise reason (capacity bytes) says why.
// A group that records the uninstaller's path must name this program's path; a group of an older
// installer, which does not, must not have an uninstall entry that names another program, and
// when no entry names this one either, it may hold no relative records.
bool CheckOwnPlace(const UninstallData& data, int g, char* reason, size_t capacity);
