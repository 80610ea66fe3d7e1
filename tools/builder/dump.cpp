// builder dump: prints a setup file's package.
#include "tools/builder/builder.h"

bool DumpSetupFile(const std::string& path, std::string* out, std::string* error) {
  *error = "dump is not written yet";
  return false;
}
