#include "wizard/markup_parser.h"

#include <string.h>

#include "common/memory.h"
#include "common/text.h"

namespace {

struct TagSpelling {
  const char* opening;
  const char* closing;
};

// Tried in this order; an opening tag is tried before its entry's closing tag.
const TagSpelling kTags[MarkupTagCount] = {
    {"<b>", "</b>"},
    {"<i>", "</i>"},
    {"<u>", "</u>"},
    {"<s>", "</s>"},
    {"<link=", "</link>"},
    {"<fontsize=", "</font>"},
    {"<black>", "</black>"},
    {"<white>", "</white>"},
    {"<red>", "</red>"},
    {"<green>", "</green>"},
    {"<blue>", "</blue>"},
};

// The shortest closing tag: no text holds more runs than closing tags of this length fit in it,
// plus one per entry left open at the end.
constexpr uint32_t ShortestClosingTag = 4;
// A link record takes at most its target + 8 bytes (key, terminator, fill), while its tags take
// the target + 13 bytes of input: the input's length plus the end record always holds the table.
constexpr uint32_t LinkTableSlack = 5;
// yHeight is the size in twips (size × 20) in a signed 32-bit field; a longer row of digits
// stops growing here instead of overflowing.
constexpr int32_t LargestFontSize = 0x7FFFFFFF / 20;

struct Parser {
  const char* text;
  uint32_t length;
  uint32_t read;
  Markup* out;
  uint32_t plainLength;
  int32_t openAt[MarkupTagCount];
  int32_t size;
  uint32_t targetAt, targetLength;
  uint32_t linkBytes;
};

bool MatchesAt(const Parser& p, const char* tag) {
  return StartsWithNoCase(p.text + p.read, tag);
}

void CopyPlain(Parser& p, uint32_t count) {
  memcpy(p.out->plain + p.plainLength, p.text + p.read, count);
  p.plainLength += count;
  p.read += count;
}

// Up to the next ">" or the end of the text; the ">" itself is passed over.
uint32_t ParameterLength(const Parser& p) {
  const char* end = (const char*)memchr(p.text + p.read, '>', p.length - p.read);
  return end ? (uint32_t)(end - (p.text + p.read)) : p.length - p.read;
}

void SkipClosingBracket(Parser& p) {
  if (p.read < p.length && p.text[p.read] == '>') p.read++;
}

void ReadLinkTarget(Parser& p) {
  p.targetAt = p.read;
  p.targetLength = ParameterLength(p);
  p.read += p.targetLength;
}

// Digits make the number; anything else between them is passed over ("1x2" is 12).
void ReadFontSize(Parser& p) {
  p.size = 0;
  uint32_t end = p.read + ParameterLength(p);
  for (; p.read < end; p.read++) {
    char c = p.text[p.read];
    if (c < '0' || c > '9') continue;
    int32_t digit = c - '0';
    p.size = p.size > (LargestFontSize - digit) / 10 ? LargestFontSize : p.size * 10 + digit;
  }
}

void OpenTag(Parser& p, int tag) {
  if (p.openAt[tag] == -1) p.openAt[tag] = (int32_t)p.plainLength;
  p.read += (uint32_t)TextLength(kTags[tag].opening);
  if (tag == TagLink) ReadLinkTarget(p);
  if (tag == TagFontSize) ReadFontSize(p);
  if (tag == TagLink || tag == TagFontSize) SkipClosingBracket(p);
}

void AppendRun(Parser& p, int tag) {
  MarkupRun& run = p.out->runs[p.out->runCount++];
  run.tag = tag;
  run.start = p.openAt[tag];
  run.end = (int32_t)p.plainLength;
  run.size = p.size;
}

// Records are laid out on 4-byte boundaries of the table; the key is copied, not stored through
// a cast, so that no alignment is assumed of the caller's block either.
void AppendLinkRecord(Parser& p, int32_t key, const char* target, uint32_t targetLength) {
  uint8_t* record = p.out->links + p.linkBytes;
  memcpy(record, &key, sizeof key);
  memcpy(record + sizeof key, target, targetLength);
  record[sizeof key + targetLength] = 0;
  p.linkBytes = (p.linkBytes + (uint32_t)sizeof key + targetLength + 1 + 3) & ~3u;
}

void CloseTag(Parser& p, int tag) {
  AppendRun(p, tag);
  if (tag == TagLink && p.targetLength != 0) {
    AppendLinkRecord(p, p.openAt[TagLink], p.text + p.targetAt, p.targetLength);
    p.out->linkCount++;
    p.targetLength = 0;
  }
  p.openAt[tag] = -1;
  p.read += (uint32_t)TextLength(kTags[tag].closing);
}

// At a "<": the first entry whose opening, or closing, tag matches decides. A closing tag of an
// entry that is not open, like no match at all, leaves the "<" as plain text.
void ReadTagAt(Parser& p) {
  for (int tag = 0; tag < MarkupTagCount; tag++) {
    if (MatchesAt(p, kTags[tag].opening)) {
      OpenTag(p, tag);
      return;
    }
    if (MatchesAt(p, kTags[tag].closing)) {
      if (p.openAt[tag] == -1) break;
      CloseTag(p, tag);
      return;
    }
  }
  CopyPlain(p, 1);
}

bool AllocateBuffers(Markup* markup, uint32_t length) {
  uint64_t runs = length / ShortestClosingTag + MarkupTagCount;
  uint64_t runBytes = runs * sizeof(MarkupRun);
  uint64_t linkBytes = (uint64_t)length + LinkTableSlack + 3;
  if (runBytes > 0xFFFFFFFFu || linkBytes > 0xFFFFFFFFu || length == 0xFFFFFFFFu) return false;
  markup->plain = (char*)AllocateMemory(length + 1);
  markup->runs = (MarkupRun*)AllocateMemory((uint32_t)runBytes);
  markup->links = (uint8_t*)AllocateMemory((uint32_t)linkBytes);
  return markup->plain && markup->runs && markup->links;
}

}  // namespace

int ParseMarkup(const char* text, Markup* markup) {
  memset(markup, 0, sizeof *markup);
  size_t length = TextLength(text);
  if (length >= 0x7FFFFFFF || !AllocateBuffers(markup, (uint32_t)length)) {
    FreeMarkup(markup);
    return 1;
  }
  Parser p = {};
  p.text = text ? text : "";
  p.length = (uint32_t)length;
  p.out = markup;
  for (int tag = 0; tag < MarkupTagCount; tag++) p.openAt[tag] = -1;

  while (p.read < p.length) {
    const char* next = (const char*)memchr(p.text + p.read, '<', p.length - p.read);
    uint32_t before = next ? (uint32_t)(next - (p.text + p.read)) : p.length - p.read;
    CopyPlain(p, before);
    if (next) ReadTagAt(p);
  }
  // A tag left open reaches to the end of the text.
  for (int tag = 0; tag < MarkupTagCount; tag++)
    if (p.openAt[tag] != -1) AppendRun(p, tag);

  markup->plain[p.plainLength] = 0;
  int32_t end = LinkTableEnd;
  memcpy(markup->links + p.linkBytes, &end, sizeof end);
  return 0;
}

void FreeMarkup(Markup* markup) {
  ReleaseMemory(markup->plain);
  ReleaseMemory(markup->runs);
  ReleaseMemory(markup->links);
  markup->runCount = 0;
  markup->linkCount = 0;
}

uint8_t* TakeLinks(Markup* markup) {
  uint8_t* links = markup->links;
  markup->links = nullptr;
  return links;
}

const char* FindLinkTarget(const uint8_t* links, int32_t key) {
  if (!links) return nullptr;
  for (;;) {
    int32_t recordKey;
    memcpy(&recordKey, links, sizeof recordKey);
    if (recordKey == LinkTableEnd) return nullptr;
    const char* target = (const char*)links + sizeof recordKey;
    if (recordKey == key) return target;
    links += (sizeof recordKey + TextLength(target) + 1 + 3) & ~(size_t)3;
  }
}
