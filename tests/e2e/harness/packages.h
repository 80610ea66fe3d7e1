// Setup files for the end-to-end tests: the stub followed by package bytes made at test time.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace e2e {

typedef std::vector<unsigned char> ByteList;

// The bytes of the bare setup program.
ByteList StubBytes();

// Package pieces by hand, for damaged fixtures: the signature and a chunk header.
void AddSignature(ByteList* out);
void AddChunkHeader(ByteList* out, uint16_t id, uint16_t kind, uint32_t size);

// Writes stub + package as a setup file at a C:\ path; false on failure.
bool WriteSetupFile(const std::string& windowsPath, const ByteList& package);

}  // namespace e2e
