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

// Where the data stream's chunk header starts in a package (0 when the chain has none).
size_t DataStreamChunkOffset(const Bytes& package);

// Writes stub + package as a setup file at a C:\ path; false on failure.
bool WriteSetupFile(const std::string& windowsPath, const Bytes& package);

}  // namespace e2e
