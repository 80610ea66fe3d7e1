// Writing a setup file: the stub, the package right after it, and the volume files beside it.
// Everything is written under temporary names first and renamed at the end, so a failure leaves
// neither a half-written setup file nor stray volumes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/builder/architecture.h"
#include "tools/builder/builder.h"
#include "tools/builder/pe_image.h"
#include "tools/builder/program_identity.h"

namespace {

bool WriteWholeFile(const std::string& path, const Bytes& head, const Bytes& tail) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(head.data(), 1, head.size(), file) == head.size() &&
            fwrite(tail.data(), 1, tail.size(), file) == tail.size();
  return fclose(file) == 0 && ok;
}

// The offset of the package signature in bytes, or -1.
long SignatureOffset(const Bytes& bytes) {
  Bytes signature;
  AppendSignature(&signature);
  auto at = std::search(bytes.begin(), bytes.end(), signature.begin(), signature.end());
  return at == bytes.end() ? -1 : (long)(at - bytes.begin());
}

}  // namespace

// Without an uninstallerImage of its own a package carries our uninstaller, from the build tree
// the stub comes from (build/win/run/setup.exe beside build/win/uninstaller/uninstall.exe). A
// tree without one gives a package without an uninstaller, and *missing names the program that
// was looked for, so that the vendor learns it; "uninstallerImage": null asks for none.
static nlohmann::json WithDefaultUninstaller(const nlohmann::json& manifest, const std::string& stubPath,
                                             std::string* missing) {
  if (stubPath.empty() || !manifest.is_object() || manifest.contains("uninstallerImage")) return manifest;
  std::filesystem::path image = std::filesystem::absolute(stubPath).parent_path().parent_path() / "uninstaller" /
                                "uninstall.exe";
  if (!std::filesystem::exists(image)) {
    *missing = image.string();
    return manifest;
  }
  nlohmann::json withImage = manifest;
  withImage["uninstallerImage"] = image.string();
  return withImage;
}

bool BuildSetupFile(const nlohmann::json& manifest, const std::string& baseDir, const std::string& stubPath,
                    const std::string& outputPath, std::string* error, std::vector<std::string>* warnings) {
  Bytes stub;
  if (!stubPath.empty() && !ReadWholeFile(stubPath, &stub)) {
    *error = "cannot read stub \"" + stubPath + "\"";
    return false;
  }
  if (SignatureOffset(stub) >= 0) {
    *error = "stub \"" + stubPath + "\" holds the package signature: the package would not be found";
    return false;
  }
  // The vendor's icon and version go into the copy of the stub; what they bring may not hold
  // the signature either (an icon's pixels could), nor push it beyond where it is looked for.
  ProgramIdentity identity;
  if (!ReadProgramIdentity(manifest, baseDir, &identity, error)) return false;
  std::string why;
  if (!WriteProgramIdentity(stub, identity, &stub, &why)) {
    *error = "stub \"" + stubPath + "\": " + why;
    return false;
  }
  if (long at = SignatureOffset(stub); at >= 0) {
    *error = "the stub with the product's icon and version information holds the package signature at offset " +
             std::to_string(at) + ": the package would not be found (another icon or other texts avoid it)";
    return false;
  }
  // The signature is looked for from this offset on only.
  if (stub.size() < PackageSearchStart) stub.resize(PackageSearchStart, 0);
  if (stub.size() + PackageMagicSize > PackageSearchEnd) {
    *error = "stub \"" + stubPath + "\" is " + std::to_string(stub.size()) +
             " bytes with the product's icon and version information: the signature must end within the first "
             "200000 bytes";
    return false;
  }
  BuiltPackage built;
  StubImage stubImage = {stubPath, PeMachine(stub)};
  std::string missingUninstaller;
  if (!BuildPackage(WithDefaultUninstaller(manifest, stubPath, &missingUninstaller), baseDir, &built, error,
                    stubImage))
    return false;
  if (!missingUninstaller.empty())
    built.warnings.push_back("the package carries no uninstaller: \"" + missingUninstaller +
                             "\" does not exist (name one with \"uninstallerImage\", or set it to null for none)");
  if (warnings) *warnings = built.warnings;
  // The checksum covers the whole file, as a signing tool computes it.
  SetPeChecksum(&stub, built.package);

  std::vector<std::string> finals = {outputPath};
  for (size_t k = 0; k < built.volumes.size(); ++k) finals.push_back(VolumeFileName(outputPath, (int)k + 1));
  std::vector<std::string> temporaries;
  bool ok = true;
  for (size_t i = 0; i < finals.size() && ok; ++i) {
    std::string temporary = finals[i] + ".partial";
    temporaries.push_back(temporary);
    ok = i == 0 ? WriteWholeFile(temporary, stub, built.package)
                : WriteWholeFile(temporary, {}, built.volumes[i - 1]);
    if (!ok) *error = "cannot write \"" + finals[i] + "\"";
  }
  for (size_t i = 0; i < temporaries.size() && ok; ++i)
    if (rename(temporaries[i].c_str(), finals[i].c_str()) != 0) {
      *error = "cannot write \"" + finals[i] + "\"";
      ok = false;
    }
  if (!ok) {
    for (const std::string& name : temporaries) unlink(name.c_str());
    return false;
  }
  // Volumes of an earlier build with more of them would be read as part of this one.
  for (int k = (int)built.volumes.size() + 1; access(VolumeFileName(outputPath, k).c_str(), F_OK) == 0; ++k)
    unlink(VolumeFileName(outputPath, k).c_str());
  return true;
}
