#include "tools/builder/builder.h"

bool ParseUninstallData(const Bytes& file, std::vector<UninstallGroup>* groups, std::string* error) {
  *error = "not written yet";
  return false;
}

bool DumpUninstallData(const std::string& path, std::string* out, std::string* error) {
  *error = "not written yet";
  return false;
}
