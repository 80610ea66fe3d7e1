// Names how a stored item or a compressed record chunk is packed, as the dump shows it.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>

// Reads count bytes of a stream from its offset; false when they cannot be read.
typedef std::function<bool(uint32_t offset, void* buffer, uint32_t count)> StreamReader;

// "zlib", "zlib, stored" (the deflate data holds nothing but stored blocks, as the builder writes
// an item that does not shrink), "bzip2", or "unknown method N". length is the stream's length
// without the method byte; read gives its bytes.
std::string StreamMethodName(uint8_t method, uint32_t length, const StreamReader& read);
