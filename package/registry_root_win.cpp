#include "package/registry_root.h"

#include "package/format.h"

HKEY RootKeyOf(uint32_t root) {
  switch (root) {
    case RootClasses: return HKEY_CLASSES_ROOT;
    case RootLocalMachine:
    case RootMachineThenUser: return HKEY_LOCAL_MACHINE;
    case RootUsers: return HKEY_USERS;
  }
  return HKEY_CURRENT_USER;
}
