#include "harness/packages.h"

#include "harness/wine.h"
#include "package/format.h"

namespace e2e {

ByteList StubBytes() { return ReadBytes(SetupStub()); }

static void AddLittleEndian(ByteList* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back((unsigned char)(value >> (8 * i)));
}

void AddSignature(ByteList* out) {
  AddLittleEndian(out, PackageMagicHead, 4);
  AddLittleEndian(out, PackageMagicTail, 2);
}

void AddChunkHeader(ByteList* out, uint16_t id, uint16_t kind, uint32_t size) {
  AddLittleEndian(out, id, 2);
  AddLittleEndian(out, kind, 2);
  AddLittleEndian(out, size, 4);
}

bool WriteSetupFile(const std::string& windowsPath, const ByteList& package) {
  ByteList file = StubBytes();
  if (file.empty()) return false;
  file.insert(file.end(), package.begin(), package.end());
  return WriteBytes(ToUnixPath(windowsPath), file);
}

}  // namespace e2e
