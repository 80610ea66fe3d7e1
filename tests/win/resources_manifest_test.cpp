// The manifests embedded in the programs this tree built (resource 1 of type RT_MANIFEST): the
// architecture they name, for the program and for Common Controls 6, is the image's own, they
// list every supported Windows version in the compatibility namespace, and they declare the
// program aware of the system DPI (in the namespace outside which Windows ignores the element).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/built_program.h"
#include "tests/win/image_machine.h"

namespace {

std::string EmbeddedManifest(const std::string& path) {
  HMODULE image = LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
  if (!image) return "";
  std::string text;
  HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
  HGLOBAL loaded = found ? LoadResource(image, found) : NULL;
  const char* bytes = loaded ? (const char*)LockResource(loaded) : nullptr;
  if (bytes) text.assign(bytes, SizeofResource(image, found));
  FreeLibrary(image);
  return text;
}

// The text between opening and closing, the first time opening occurs; "<none>" without both.
std::string SectionOf(const std::string& text, const std::string& opening, const std::string& closing) {
  size_t start = text.find(opening);
  size_t end = start == std::string::npos ? start : text.find(closing, start);
  if (end == std::string::npos) return "<none>";
  return text.substr(start + opening.size(), end - start - opening.size());
}

// The value of attribute name in the first element that begins with opening (e.g.
// "<assemblyIdentity type=\"win32\" name=\"X\""), or "<none>".
std::string AttributeOf(const std::string& text, const std::string& opening, const std::string& name) {
  size_t start = text.find(opening);
  if (start == std::string::npos) return "<none>";
  size_t end = text.find('>', start);
  size_t at = text.find(" " + name + "=\"", start);
  if (at == std::string::npos || at > end) return "<none>";
  at += name.size() + 3;
  return text.substr(at, text.find('"', at) - at);
}

}  // namespace

TEST(ProgramManifest, ArchitectureSupportedVersionsAndDpiAwareness) {
  const std::vector<std::string> versions = {
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
  };
  // This test program's architecture is the tree's.
  const WORD treeMachine = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
  for (const char* program : {"run\\setup.exe", "uninstaller\\uninstall.exe"}) {
    SCOPED_TRACE(program);
    std::string path = BuiltProgram(program);
    WORD machine = ImageMachine(path);
    ASSERT_EQ(machine, treeMachine) << path;
    const std::string architecture = machine == IMAGE_FILE_MACHINE_AMD64 ? "amd64" : "x86";
    std::string manifest = EmbeddedManifest(path);
    ASSERT_FALSE(manifest.empty()) << path;
    EXPECT_EQ(AttributeOf(manifest, "<assemblyIdentity type=\"win32\" name=\"Tovik.", "processorArchitecture"),
              architecture);
    EXPECT_EQ(AttributeOf(manifest, "<assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\"",
                          "processorArchitecture"),
              architecture);
    std::string section =
        SectionOf(manifest, "<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">", "</compatibility>");
    ASSERT_NE(section, "<none>") << manifest;
    for (const std::string& id : versions)
      EXPECT_NE(section.find("<supportedOS Id=\"" + id + "\"/>"), std::string::npos) << id;
    std::string settings = SectionOf(SectionOf(manifest, "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">",
                                               "</application>"),
                                     "<windowsSettings>", "</windowsSettings>");
    EXPECT_EQ(SectionOf(settings, "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">",
                        "</dpiAware>"),
              "true")
        << manifest;
  }
}
