// Little-endian byte writers, chunk framing and the compression of stored items.
#include <bzlib.h>
#include <zlib.h>

#include <cstring>
#include <deque>
#include <mutex>

#include "tools/builder/builder.h"

void AppendU8(Bytes* out, uint8_t value) { out->push_back(value); }

void AppendU16(Bytes* out, uint16_t value) {
  out->push_back((uint8_t)value);
  out->push_back((uint8_t)(value >> 8));
}

void AppendU32(Bytes* out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back((uint8_t)(value >> shift));
}

void AppendBytes(Bytes* out, const void* data, size_t count) {
  const uint8_t* bytes = (const uint8_t*)data;
  out->insert(out->end(), bytes, bytes + count);
}

void AppendTerminatedText(Bytes* out, const std::string& text) {
  AppendBytes(out, text.data(), text.size());
  out->push_back(0);
}

void AppendCountedString(Bytes* out, const std::string& text) {
  AppendU16(out, (uint16_t)text.size());
  AppendBytes(out, text.data(), text.size());
}

void AppendSignature(Bytes* out) {
  AppendU32(out, PackageMagicHead);
  AppendU16(out, PackageMagicTail);
}

void AppendChunkHeader(Bytes* out, uint16_t id, uint16_t kind, uint32_t size) {
  AppendU16(out, id);
  AppendU16(out, kind);
  AppendU32(out, size);
}

void AppendStoredChunk(Bytes* out, uint16_t id, const Bytes& record) {
  AppendChunkHeader(out, id, 0, (uint32_t)record.size());
  AppendBytes(out, record.data(), record.size());
}

void AppendCompressedChunk(Bytes* out, uint16_t id, const Bytes& record, uint8_t method) {
  AppendCompressedChunk(out, id, (uint32_t)record.size(), {method, CompressBytes(record, method)});
}

void AppendCompressedChunk(Bytes* out, uint16_t id, uint32_t recordSize, const PackedStream& packed) {
  AppendChunkHeader(out, id, ChunkKind::Compressed, (uint32_t)(CompressedPayloadHeader + packed.bytes.size()));
  AppendU32(out, recordSize);
  AppendU8(out, packed.method);
  AppendBytes(out, packed.bytes.data(), packed.bytes.size());
}

void AppendDataStreamChunk(Bytes* out, const Bytes& volume0) {
  AppendChunkHeader(out, ChunkDataStream, 0, (uint32_t)volume0.size());
  AppendU32(out, (uint32_t)volume0.size());
  AppendBytes(out, volume0.data(), volume0.size());
}

namespace {

// Both libraries are deterministic for a given input and level, so the same manifest gives the
// same bytes.
Bytes Compress(const Bytes& data, uint8_t method) {
  Bytes out;
  if (method == MethodBzip2) {
    unsigned int capacity = (unsigned int)(data.size() + data.size() / 100 + 600);
    out.resize(capacity);
    char* source = data.empty() ? (char*)"" : (char*)data.data();
    if (BZ2_bzBuffToBuffCompress((char*)out.data(), &capacity, source, (unsigned int)data.size(), 9, 0, 0) !=
        BZ_OK)
      return Bytes();
    out.resize(capacity);
    return out;
  }
  uLongf capacity = compressBound((uLong)data.size());
  out.resize(capacity);
  if (compress2(out.data(), &capacity, data.empty() ? (const Bytef*)"" : data.data(), (uLong)data.size(),
                9) != Z_OK)
    return Bytes();
  out.resize(capacity);
  return out;
}

// Large records (the generated background above all) recur in every package a test run makes;
// their compressed form is kept for the next package.
struct CachedRecord {
  uint8_t method;
  Bytes data, packed;
};
constexpr size_t CacheFrom = 256 * 1024;
constexpr size_t CacheSlots = 4;
std::mutex g_cacheLock;
std::deque<CachedRecord> g_cache;

}  // namespace

Bytes CompressBytes(const Bytes& data, uint8_t method) {
  if (data.size() < CacheFrom) return Compress(data, method);
  {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    for (const CachedRecord& cached : g_cache)
      if (cached.method == method && cached.data == data) return cached.packed;
  }
  Bytes packed = Compress(data, method);
  std::lock_guard<std::mutex> lock(g_cacheLock);
  g_cache.push_front({method, data, packed});
  if (g_cache.size() > CacheSlots) g_cache.pop_back();
  return packed;
}

Bytes StoredZlibStream(const Bytes& data) {
  uLongf capacity = compressBound((uLong)data.size());
  Bytes out(capacity);
  if (compress2(out.data(), &capacity, data.empty() ? (const Bytef*)"" : data.data(), (uLong)data.size(), 0) !=
      Z_OK)
    return Bytes();
  out.resize(capacity);
  return out;
}

PackedStream PackStream(const Bytes& data, uint8_t method, bool forced) {
  PackedStream packed = {method, CompressBytes(data, method)};
  // The stored form is always a little larger than the data itself, so it can only win when the
  // method did not shrink the data at all.
  if (forced || packed.bytes.size() < data.size()) return packed;
  Bytes stored = StoredZlibStream(data);
  if (!stored.empty() && stored.size() <= packed.bytes.size()) packed = {MethodZlib, stored};
  return packed;
}

PackedStream PackImage(const Bytes& data) {
  PackedStream zlib = PackStream(data, MethodZlib, false);
  PackedStream bzip2 = {MethodBzip2, CompressBytes(data, MethodBzip2)};
  if (!bzip2.bytes.empty() && bzip2.bytes.size() + zlib.bytes.size() / 8 < zlib.bytes.size()) return bzip2;
  return zlib;
}

Bytes ItemOf(const PackedStream& packed) {
  Bytes item;
  AppendU8(&item, packed.method);
  AppendBytes(&item, packed.bytes.data(), packed.bytes.size());
  return item;
}

Bytes PackItem(const Bytes& data, uint8_t method) {
  return ItemOf({method, CompressBytes(data, method)});
}

bool ReadWholeFile(const std::string& path, Bytes* out) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return false;
  out->clear();
  uint8_t buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) out->insert(out->end(), buffer, buffer + got);
  bool ok = !ferror(file);
  fclose(file);
  return ok;
}

std::string VolumeFileName(const std::string& setupPath, int volume) {
  size_t slash = setupPath.find_last_of('/');
  size_t dot = setupPath.find_last_of('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                         ? setupPath.substr(0, dot)
                         : setupPath;
  char suffix[8];
  snprintf(suffix, sizeof suffix, ".D%2.2d", volume);
  return base + suffix;
}
