// The ceiling for the install benchmark: the same stored items unpacked and written the plainest
// way, each to a temporary name through 32 KiB WriteFile calls and renamed over its destination.
// The rolling checksum of every written byte is computed as the installer does.
// Usage: install_ceiling ITEMS FOLDER. ITEMS is [u32 count] then per item [u32 stored length]
// [u8 method: 1 zlib, 2 bzip2][packed bytes]. Prints "bytes N files M" and exits 0, or 1 on error.
#include <windows.h>
#include <bzlib.h>
#include <stdio.h>
#include <zlib.h>

#include <vector>

extern "C" void bz_internal_error(int) { ExitProcess(3); }

static const DWORD OutputSize = 32768, InputSize = 8192;

static unsigned s_checksum;

static bool WriteAll(HANDLE out, const unsigned char* data, DWORD count) {
  unsigned sum = s_checksum;
  for (DWORD i = 0; i < count; i++) sum = ((sum << 1) | (sum >> 31)) + data[i];
  s_checksum = sum;
  DWORD put = 0;
  return WriteFile(out, data, count, &put, NULL) && put == count;
}

static bool ReadAll(HANDLE in, unsigned char* data, DWORD count) {
  DWORD got = 0;
  return ReadFile(in, data, count, &got, NULL) && got == count;
}

// Unpacks length bytes of input (after the method byte) into out; adds the bytes written.
static bool Unpack(HANDLE in, HANDLE out, unsigned char method, DWORD length, unsigned long long* written) {
  static unsigned char input[InputSize], output[OutputSize];
  if (method == 1) {
    z_stream z = {};
    if (inflateInit(&z) != Z_OK) return false;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
      if (z.avail_in == 0 && length > 0) {
        DWORD take = length < InputSize ? length : InputSize;
        if (!ReadAll(in, input, take)) return false;
        length -= take;
        z.next_in = input;
        z.avail_in = take;
      }
      z.next_out = output;
      z.avail_out = OutputSize;
      rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) return false;
      DWORD n = OutputSize - z.avail_out;
      if (n && !WriteAll(out, output, n)) return false;
      *written += n;
    }
    inflateEnd(&z);
    return true;
  }
  bz_stream b = {};
  if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK) return false;
  int rc = BZ_OK;
  while (rc != BZ_STREAM_END) {
    if (b.avail_in == 0 && length > 0) {
      DWORD take = length < InputSize ? length : InputSize;
      if (!ReadAll(in, input, take)) return false;
      length -= take;
      b.next_in = (char*)input;
      b.avail_in = take;
    }
    b.next_out = (char*)output;
    b.avail_out = OutputSize;
    rc = BZ2_bzDecompress(&b);
    if (rc != BZ_OK && rc != BZ_STREAM_END) return false;
    DWORD n = OutputSize - b.avail_out;
    if (n && !WriteAll(out, output, n)) return false;
    *written += n;
  }
  BZ2_bzDecompressEnd(&b);
  return true;
}

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  HANDLE in = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (in == INVALID_HANDLE_VALUE) return 1;
  DWORD count = 0;
  if (!ReadAll(in, (unsigned char*)&count, 4)) return 1;
  unsigned long long written = 0;
  for (DWORD i = 0; i < count; i++) {
    DWORD length = 0;
    unsigned char method = 0;
    if (!ReadAll(in, (unsigned char*)&length, 4) || !ReadAll(in, &method, 1)) return 1;
    char target[MAX_PATH], temp[MAX_PATH];
    wsprintfA(target, "%s\\f%05lu.bin", argv[2], (unsigned long)i);
    wsprintfA(temp, "%s\\f%05lu.$$A", argv[2], (unsigned long)i);
    HANDLE out = CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (out == INVALID_HANDLE_VALUE) return 1;
    bool ok = Unpack(in, out, method, length - 1, &written);
    CloseHandle(out);
    if (!ok || !MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING)) return 1;
  }
  printf("bytes %llu files %lu checksum %08x\n", written, (unsigned long)count, s_checksum);
  return 0;
}
