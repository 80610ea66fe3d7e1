#include "package/store.h"

PackageStore g_package;
