// Printers for the records of a package, shared by the dump commands. Each takes the record's
// bytes as loaded and checks every offset and count against them before it reads.
#pragma once
#include <functional>
#include <string>

#include "tools/builder/builder.h"

// printf into a std::string.
void Print(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A text in double quotes with \n, \t, \\, \" and other control bytes escaped.
std::string Quoted(const char* text, size_t length);
std::string Quoted(const std::string& text);

void PrintLayout(std::string* out, const uint8_t* record, uint32_t size);
void PrintPageImages(std::string* out, const uint8_t* record, uint32_t size);
void PrintBackground(std::string* out, const uint8_t* record, uint32_t size);
void PrintTitle(std::string* out, const uint8_t* record, uint32_t size);
void PrintWindowSettings(std::string* out, const uint8_t* record, uint32_t size);
void PrintResolutions(std::string* out, const uint8_t* record, uint32_t size);
void PrintSettings(std::string* out, const uint8_t* record, uint32_t size);
// dataMethod names the method of an entry's data ("" for none: the line is left out).
void PrintFileList(std::string* out, const uint8_t* record, uint32_t size,
                   const std::function<std::string(const FileEntry&)>& dataMethod);
// A run of chunks in the uninstall framing (uninstall blocks), with their payloads.
void PrintBlockChunks(std::string* out, const uint8_t* block, uint32_t size, const char* indent);
void PrintBlockChunk(std::string* out, uint32_t offset, const ChunkHeader& header, const uint8_t* payload,
                     const char* indent);
