// The images this tree built keep the protections Windows gives a program that asks for them,
// whatever their section layout (cmake/program_sections.ld) and link flags: a relocation table
// and DYNAMICBASE, so that the loader may place them at a random address; NXCOMPAT, so that their
// data never runs; and no section both writable and executable.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/win/built_program.h"

namespace {

struct ImageFacts {
  bool read = false;
  WORD characteristics = 0;
  WORD dllCharacteristics = 0;
  DWORD relocationsSize = 0;
  std::string writableCode;  // the names of sections both writable and executable
};

// The header fields of the image in the file at path (32- or 64-bit).
ImageFacts ReadImage(const std::string& path) {
  ImageFacts facts;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < sizeof(IMAGE_DOS_HEADER)) return facts;
  const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)bytes.data();
  size_t at = dos->e_lfanew;
  if (at + sizeof(IMAGE_NT_HEADERS64) > bytes.size()) return facts;
  const IMAGE_NT_HEADERS32* headers = (const IMAGE_NT_HEADERS32*)(bytes.data() + at);
  if (headers->Signature != IMAGE_NT_SIGNATURE) return facts;
  facts.characteristics = headers->FileHeader.Characteristics;
  if (headers->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
    const IMAGE_NT_HEADERS64* wide = (const IMAGE_NT_HEADERS64*)headers;
    facts.dllCharacteristics = wide->OptionalHeader.DllCharacteristics;
    facts.relocationsSize = wide->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size;
  } else {
    facts.dllCharacteristics = headers->OptionalHeader.DllCharacteristics;
    facts.relocationsSize = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size;
  }
  size_t sections = at + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + headers->FileHeader.SizeOfOptionalHeader;
  if (sections + headers->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER) > bytes.size()) return facts;
  for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i) {
    const IMAGE_SECTION_HEADER* section = (const IMAGE_SECTION_HEADER*)(bytes.data() + sections) + i;
    const DWORD writableCode = IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_EXECUTE;
    if ((section->Characteristics & writableCode) == writableCode)
      facts.writableCode += std::string((const char*)section->Name, strnlen((const char*)section->Name, 8)) + " ";
  }
  facts.read = true;
  return facts;
}

}  // namespace

TEST(ProgramImage, RelocatableNonExecutableDataAndNoWritableCode) {
  for (const char* program : {"run\\setup.exe", "uninstaller\\uninstall.exe"}) {
    SCOPED_TRACE(program);
    ImageFacts facts = ReadImage(BuiltProgram(program));
    ASSERT_TRUE(facts.read);
    EXPECT_TRUE(facts.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
    EXPECT_TRUE(facts.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
    EXPECT_FALSE(facts.characteristics & IMAGE_FILE_RELOCS_STRIPPED);
    EXPECT_GT(facts.relocationsSize, 0u);
    EXPECT_EQ(facts.writableCode, "");
  }
}
