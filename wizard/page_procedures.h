// The page procedure of every page kind, the page manager's one table indexed by page kind.
#pragma once
#include <windows.h>

#include "package/format.h"

// Null for the kinds that have no page (7, 8 and 9).
extern const DLGPROC PageProcedures[PageKindCount];
