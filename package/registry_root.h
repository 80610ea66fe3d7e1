// The registry root of a root index as the package gives it (format.h RegistryRoot): the
// remembered install folder's key and the uninstall data's keys use the same numbers.
#pragma once
#include <windows.h>
#include <stdint.h>

// HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE (for "machine, then user" too), HKEY_USERS, and
// HKEY_CURRENT_USER for every other index.
HKEY RootKeyOf(uint32_t root);
