// Setup files for the end-to-end tests: the stub followed by a package made at test time by the
// builder (or by its byte writers, for damaged packages).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tools/builder/builder.h"

namespace e2e {

// The bytes of the bare setup program.
Bytes StubBytes();

// The package of a manifest (files named in it count from the current folder); fails the
// calling test when the builder refuses it.
Bytes PackageOf(const nlohmann::json& manifest);

// A package of product, installed into dir\app, whose one action waits for the restart: the
// helper write_named_marker.exe, run after the restart, writes "after restart" into marker;
// beside it in_use.txt ("new text"), which a test holds open so that the restart must replace it.
nlohmann::json ContinuationManifest(const std::string& product, const std::string& dir, const std::string& marker);

// Where the data stream's chunk header starts in a package (0 when the chain has none).
size_t DataStreamChunkOffset(const Bytes& package);

// Bytes that neither method shrinks: the top byte of each step of a linear congruential
// generator (its lower bytes repeat with short periods, which bzip2 finds).
Bytes Noise(size_t count, uint32_t seed);
// Random lowercase letters, a file's "text" that zlib cannot shrink much.
std::string Letters(size_t count, uint32_t seed);

// Writes stub + package as a setup file at a C:\ path; false on failure.
bool WriteSetupFile(const std::string& windowsPath, const Bytes& package);

}  // namespace e2e
