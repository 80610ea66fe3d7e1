// The architecture of the Windows images a package goes with. The stub's decides which
// uninstaller image can travel with it and which libraries it can register: a 64-bit setup
// program cannot load a 32-bit library, and writes the 64-bit system folder.
#pragma once
#include <stdint.h>

#include <string>

#include "tools/builder/builder.h"

constexpr uint16_t MachineX86 = 0x014C;
constexpr uint16_t MachineX64 = 0x8664;

// The Machine field of a Windows image's file header; 0 when the bytes are not a Windows image.
uint16_t PeMachine(const Bytes& file);
// "32-bit (x86)", "64-bit (x64)" or "machine 0x01C4".
std::string MachineName(uint16_t machine);

// Empty, or why an uninstaller image cannot travel with the stub: its architecture is the other.
std::string UninstallerImageMismatch(const StubImage& stub, const Bytes& image, const std::string& imageName);

// What the builder says about an entry's file with the stub: error (the package would not work)
// and warning (it may not be what the author means), each empty when there is nothing to say.
struct ArchitectureFinding {
  std::string error, warning;
};
ArchitectureFinding CheckEntryArchitecture(const StubImage& stub, const FileEntryFields& entry, const Bytes& data);
