#include "engine/version_library.h"

#include "common/system_library.h"

void* VersionModule() {
  static void* module;
  static bool looked;
  if (!looked) {
    looked = true;
    module = LoadSystemLibrary("version.dll");
  }
  return module;
}
