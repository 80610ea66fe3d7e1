// The PE file header: "MZ", the offset of the PE header at 60, "PE\0\0", then the Machine field.
#include "tools/builder/architecture.h"

#include <strings.h>

#include <cstdio>

uint16_t PeMachine(const Bytes& file) {
  if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') return 0;
  uint32_t pe = file[60] | file[61] << 8 | file[62] << 16 | (uint32_t)file[63] << 24;
  if (pe > file.size() || file.size() - pe < 6) return 0;
  if (file[pe] != 'P' || file[pe + 1] != 'E' || file[pe + 2] != 0 || file[pe + 3] != 0) return 0;
  return (uint16_t)(file[pe + 4] | file[pe + 5] << 8);
}

std::string MachineName(uint16_t machine) {
  if (machine == MachineX86) return "32-bit (x86)";
  if (machine == MachineX64) return "64-bit (x64)";
  char name[24];
  snprintf(name, sizeof name, "machine 0x%04X", machine);
  return name;
}

std::string UninstallerImageMismatch(const StubImage& stub, const Bytes& image, const std::string& imageName) {
  uint16_t machine = PeMachine(image);
  if (stub.machine == 0 || machine == 0 || machine == stub.machine) return "";
  return "\"" + imageName + "\" is a " + MachineName(machine) + " program and the stub \"" + stub.path + "\" a " +
         MachineName(stub.machine) + " one: the uninstaller must be built for the stub's architecture";
}

// The system folder: where shared files go, or a custom folder under #System#.
static bool AimsAtSystemFolder(const FileEntryFields& entry) {
  const std::string& folder = entry.strings[StringCustomFolder];
  return entry.fixed.destinationKind == DestSharedFile ||
         (entry.fixed.destinationKind == DestCustomFolder && strncasecmp(folder.c_str(), "#System#", 8) == 0);
}

// A component that is neither a registry file nor a type library registers itself: the setup
// program loads it (or has regsvr32 load it) and calls its entry point.
static bool RegistersItself(const FileEntryFields& entry) {
  return (entry.fixed.flags & FileFlags::Component) &&
         !(entry.fixed.options & (FileOptions::RegistryFile | FileOptions::TypeLibrary));
}

ArchitectureFinding CheckEntryArchitecture(const StubImage& stub, const FileEntryFields& entry, const Bytes& data) {
  ArchitectureFinding finding;
  if (stub.machine != MachineX64 || PeMachine(data) != MachineX86) return finding;
  const std::string name = "\"" + entry.strings[StringName] + "\"";
  if (RegistersItself(entry))
    finding.error = name + " is a 32-bit (x86) library that registers itself, and the stub \"" + stub.path +
                    "\" is 64-bit (x64): a 64-bit setup program cannot load it";
  else if (AimsAtSystemFolder(entry))
    finding.warning = name + " is a 32-bit (x86) program file aimed at the system folder, and the stub \"" +
                      stub.path + "\" is 64-bit (x64): it goes to the 64-bit system folder, where 32-bit " +
                      "programs do not look for it";
  return finding;
}
