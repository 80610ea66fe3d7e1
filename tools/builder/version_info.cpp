// VS_VERSIONINFO is a tree of blocks, every block and value 4-byte aligned:
//
//   block: [u16 length][u16 valueLength][u16 type: 0 binary, 1 text][UTF-16 key, NUL][pad]
//          [value][pad][child blocks]
//
//   "VS_VERSION_INFO", value: the 52-byte fixed file information (signature 0xFEEF04BD)
//     "StringFileInfo"
//       "040904B0" (language and code page in hex): one block per string, its value the text
//     "VarFileInfo"
//       "Translation", value: u32 per translation, language | code page << 16
//
// A string's valueLength counts UTF-16 units with the NUL; the reader takes the text up to the
// NUL or the block's end instead, because compilers disagree on that count.
#include "tools/builder/version_info.h"

#include <cstdio>
#include <cstring>

#include "tools/builder/byte_reader.h"

namespace {

constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr uint32_t FixedInfoSize = 52;
constexpr int MaxDepth = 4;

size_t Align4(size_t at) { return (at + 3) & ~(size_t)3; }

struct Block {
  std::u16string key;
  size_t valueAt, end;  // the value's offset; the block's end
  uint32_t valueLength, type;
  std::vector<Block> children;
};

bool ParseBlock(ByteReader& r, size_t at, size_t limit, int depth, Block* block) {
  uint32_t length = r.U16(at);
  if (!r.ok || length < 6 || length > limit - at) return false;
  block->end = at + length;
  block->valueLength = r.U16(at + 2);
  block->type = r.U16(at + 4);
  size_t key = at + 6;
  for (; key + 2 <= block->end && r.U16(key); key += 2) block->key += (char16_t)r.U16(key);
  if (key + 2 > block->end) return false;  // no NUL within the block
  block->valueAt = Align4(key + 2);
  if (block->valueAt > block->end) block->valueAt = block->end;
  if (depth == MaxDepth) return true;
  // A text value counts UTF-16 units, a binary one bytes; only the blocks without children
  // (the strings) carry text values.
  size_t child = Align4(block->valueAt + (block->type == 1 ? 2 * block->valueLength : block->valueLength));
  while (child + 6 <= block->end) {
    Block next;
    if (!ParseBlock(r, child, block->end, depth + 1, &next)) return false;
    child = Align4(next.end);
    block->children.push_back(next);
  }
  return true;
}

bool KeyIs(const Block& block, const char* key) {
  std::u16string wanted(key, key + strlen(key));
  return block.key == wanted;
}

// A block, its length set once its children are in.
struct BlockWriter {
  Bytes bytes;
  BlockWriter(const char* key, uint16_t valueLength, uint16_t type)
      : BlockWriter(std::u16string(key, key + strlen(key)), valueLength, type) {}
  BlockWriter(const std::u16string& key, uint16_t valueLength, uint16_t type) {
    AppendU16(&bytes, 0);
    AppendU16(&bytes, valueLength);
    AppendU16(&bytes, type);
    for (char16_t c : key) AppendU16(&bytes, c);
    AppendU16(&bytes, 0);
    bytes.resize(Align4(bytes.size()), 0);
  }
  void Add(const Bytes& child) {
    bytes.resize(Align4(bytes.size()), 0);
    AppendBytes(&bytes, child.data(), child.size());
  }
  bool Finish(Bytes* out) {
    if (bytes.size() > 0xFFFF) return false;
    WriteU16At(&bytes, 0, (uint32_t)bytes.size());
    *out = bytes;
    return true;
  }
};

}  // namespace

bool Utf8ToUtf16(const std::string& text, std::u16string* out) {
  out->clear();
  for (size_t i = 0; i < text.size();) {
    uint8_t lead = (uint8_t)text[i];
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0 || i + extra >= text.size()) return false;
    uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      uint8_t next = (uint8_t)text[i + k];
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code >= 0x10000) {
      out->push_back((char16_t)(0xD800 + ((code - 0x10000) >> 10)));
      out->push_back((char16_t)(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      out->push_back((char16_t)code);
    }
    i += extra + 1;
  }
  return true;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (code >= 0xD800 && code <= 0xDFFF)
      code = 0xFFFD;
    if (code < 0x80) {
      out += (char)code;
    } else if (code < 0x800) {
      out += (char)(0xC0 | code >> 6);
      out += (char)(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += (char)(0xE0 | code >> 12);
      out += (char)(0x80 | ((code >> 6) & 0x3F));
      out += (char)(0x80 | (code & 0x3F));
    } else {
      out += (char)(0xF0 | code >> 18);
      out += (char)(0x80 | ((code >> 12) & 0x3F));
      out += (char)(0x80 | ((code >> 6) & 0x3F));
      out += (char)(0x80 | (code & 0x3F));
    }
  }
  return out;
}

bool DecodeVersionInfo(const Bytes& data, VersionInfo* info, std::string* error) {
  ByteReader r{data};
  Block root;
  if (!ParseBlock(r, 0, data.size(), 1, &root) || !KeyIs(root, "VS_VERSION_INFO"))
    return *error = "the version resource is out of shape", false;
  size_t fixed = root.valueAt;
  if (root.valueLength < FixedInfoSize || r.U32(fixed) != FixedInfoSignature || !r.ok)
    return *error = "the version resource has no fixed file information", false;
  *info = VersionInfo();
  uint32_t* fields[] = {&info->fileVersionMS,
                        &info->fileVersionLS,
                        &info->productVersionMS,
                        &info->productVersionLS,
                        &info->flagsMask,
                        &info->flags,
                        &info->os,
                        &info->type,
                        &info->subtype,
                        &info->dateMS,
                        &info->dateLS};
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) *fields[i] = r.U32(fixed + 8 + 4 * i);
  for (const Block& part : root.children) {
    if (KeyIs(part, "StringFileInfo")) {
      for (const Block& table : part.children) {
        VersionStringTable strings;
        unsigned language = 0, codePage = 0;
        std::string key = Utf16ToUtf8(table.key);
        if (key.size() == 8 && sscanf(key.c_str(), "%4x%4x", &language, &codePage) == 2) {
          strings.language = (uint16_t)language;
          strings.codePage = (uint16_t)codePage;
        }
        for (const Block& string : table.children) {
          std::u16string value;
          for (size_t at = string.valueAt; at + 2 <= string.end && r.U16(at); at += 2) value += (char16_t)r.U16(at);
          strings.strings.push_back({Utf16ToUtf8(string.key), Utf16ToUtf8(value)});
        }
        info->tables.push_back(strings);
      }
    } else if (KeyIs(part, "VarFileInfo")) {
      for (const Block& var : part.children)
        if (KeyIs(var, "Translation"))
          for (size_t at = var.valueAt; at + 4 <= var.valueAt + var.valueLength && at + 4 <= var.end; at += 4)
            info->translations.push_back(r.U32(at));
    }
  }
  return true;
}

bool EncodeVersionInfo(const VersionInfo& info, Bytes* out, std::string* error) {
  *error = "the version information takes more than the 65,535 bytes its resource can hold";
  BlockWriter root("VS_VERSION_INFO", FixedInfoSize, 0);
  AppendU32(&root.bytes, FixedInfoSignature);
  AppendU32(&root.bytes, 0x00010000);  // structure version 1.0
  for (uint32_t field : {info.fileVersionMS, info.fileVersionLS, info.productVersionMS, info.productVersionLS,
                         info.flagsMask, info.flags, info.os, info.type, info.subtype, info.dateMS, info.dateLS})
    AppendU32(&root.bytes, field);
  if (!info.tables.empty()) {
    BlockWriter fileInfo("StringFileInfo", 0, 1);
    for (const VersionStringTable& table : info.tables) {
      char key[9];
      snprintf(key, sizeof key, "%04X%04X", table.language, table.codePage);
      BlockWriter strings(key, 0, 1);
      for (const auto& [name, value] : table.strings) {
        std::u16string wideName, wideValue;
        if (!Utf8ToUtf16(name, &wideName) || !Utf8ToUtf16(value, &wideValue))
          return *error = "the version text " + name + " is not UTF-8", false;
        if (wideValue.size() >= 0xFFFF) return false;
        BlockWriter string(wideName, (uint16_t)(wideValue.size() + 1), 1);
        for (char16_t c : wideValue) AppendU16(&string.bytes, c);
        AppendU16(&string.bytes, 0);
        Bytes block;
        if (!string.Finish(&block)) return false;
        strings.Add(block);
      }
      Bytes block;
      if (!strings.Finish(&block)) return false;
      fileInfo.Add(block);
    }
    Bytes block;
    if (!fileInfo.Finish(&block)) return false;
    root.Add(block);
  }
  if (!info.translations.empty()) {
    BlockWriter varInfo("VarFileInfo", 0, 1);
    BlockWriter translation("Translation", (uint16_t)(4 * info.translations.size()), 0);
    for (uint32_t t : info.translations) AppendU32(&translation.bytes, t);
    Bytes block;
    if (!translation.Finish(&block)) return false;
    varInfo.Add(block);
    if (!varInfo.Finish(&block)) return false;
    root.Add(block);
  }
  if (!root.Finish(out)) return false;
  error->clear();
  return true;
}
