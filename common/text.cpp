#include "common/text.h"

size_t TextLength(const char* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

size_t CopyTextPart(char* dst, size_t capacity, const char* src, size_t count) {
  if (capacity == 0) return 0;
  size_t n = 0;
  if (src)
    while (n < count && n + 1 < capacity && src[n]) {
      dst[n] = src[n];
      ++n;
    }
  dst[n] = 0;
  return n;
}

size_t CopyText(char* dst, size_t capacity, const char* src) {
  return CopyTextPart(dst, capacity, src, (size_t)-1);
}

size_t AppendText(char* dst, size_t capacity, const char* src) {
  size_t used = 0;
  while (used < capacity && dst[used]) ++used;
  if (used >= capacity) return used;
  return used + CopyText(dst + used, capacity - used, src);
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

bool StartsWithNoCase(const char* text, const char* prefix) {
  if (!text || !prefix) return false;
  for (; *prefix; ++text, ++prefix)
    if (UpperAscii(*text) != UpperAscii(*prefix)) return false;
  return true;
}

bool TextsEqualNoCase(const char* a, const char* b) {
  return StartsWithNoCase(a, b) && a[TextLength(b)] == 0;
}

bool EndsWithNoCase(const char* text, const char* suffix) {
  size_t n = TextLength(text), m = TextLength(suffix);
  return m <= n && TextsEqualNoCase(text + n - m, suffix);
}

const char* FindLastChar(const char* text, char c) {
  const char* last = nullptr;
  if (text)
    for (; *text; ++text)
      if (*text == c) last = text;
  return last;
}

const char* FindText(const char* text, const char* part) {
  if (!text || !part) return nullptr;
  size_t m = TextLength(part);
  for (; *text; ++text) {
    size_t i = 0;
    while (i < m && text[i] == part[i]) ++i;
    if (i == m) return text;
  }
  return m == 0 ? text : nullptr;
}

namespace {

struct Output {
  char* dst;
  size_t capacity;
  size_t used;
  void Put(char c) {
    if (used + 1 < capacity) dst[used++] = c;
  }
};

// Digits of value in the given base, most significant first; gives the count.
int Digits(char* out, uint32_t value, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char rev[12];
  int n = 0;
  do {
    rev[n++] = set[value % base];
    value /= base;
  } while (value);
  for (int i = 0; i < n; ++i) out[i] = rev[n - 1 - i];
  return n;
}

void PutNumber(Output& out, const FormatArg& arg, char conv, int width, int precision) {
  bool negative = arg.kind == FormatArg::Number && arg.number < 0 && conv != 'x' && conv != 'X';
  uint32_t magnitude = negative ? (uint32_t)(-(int64_t)arg.number) : (uint32_t)arg.number;
  unsigned base = (conv == 'x' || conv == 'X') ? 16 : 10;
  char digits[12];
  int n = Digits(digits, magnitude, base, conv == 'X');
  int zeros = precision > n ? precision - n : 0;
  int total = n + zeros + (negative ? 1 : 0);
  for (int i = total; i < width; ++i) out.Put(' ');
  if (negative) out.Put('-');
  for (int i = 0; i < zeros; ++i) out.Put('0');
  for (int i = 0; i < n; ++i) out.Put(digits[i]);
}

// A width or precision written in the format. No buffer is this long, so larger counts are held
// at the limit: they neither overflow nor pad for longer than any output can take.
void ReadCount(const char*& p, int* count) {
  const int limit = 0xFFFF;
  for (; *p >= '0' && *p <= '9'; ++p) {
    int next = *count * 10 + (*p - '0');  // *count is at most the limit: no overflow
    *count = next < limit ? next : limit;
  }
}

}  // namespace

size_t FormatText(char* dst, size_t capacity, const char* format, const FormatArg* args, int count) {
  Output out{dst, capacity, 0};
  if (capacity == 0) return 0;
  int next = 0;
  for (const char* p = format ? format : ""; *p; ++p) {
    if (*p != '%') {
      out.Put(*p);
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out.Put('%');
      continue;
    }
    int width = 0, precision = -1;
    ReadCount(p, &width);
    if (*p == '.') {
      precision = 0;
      ++p;
      ReadCount(p, &precision);
    }
    if (*p == 'l') ++p;
    char conv = *p;
    if (conv != 's' && conv != 'd' && conv != 'u' && conv != 'x' && conv != 'X' && conv != 'c') {
      // Not a placeholder we know: shown as written.
      for (const char* q = start; q <= p && *q; ++q) out.Put(*q);
      if (!*p) break;
      continue;
    }
    if (next >= count) continue;
    const FormatArg& arg = args[next++];
    if (arg.kind == FormatArg::Text) {
      const char* t = arg.text ? arg.text : "";
      size_t n = TextLength(t);
      if (precision >= 0 && (size_t)precision < n) n = (size_t)precision;
      for (size_t i = n; i < (size_t)width; ++i) out.Put(' ');
      for (size_t i = 0; i < n; ++i) out.Put(t[i]);
    } else if (conv == 'c') {
      out.Put((char)arg.number);
    } else {
      PutNumber(out, arg, conv, width, precision);
    }
  }
  dst[out.used] = 0;
  return out.used;
}

void AddBackslash(char* path, size_t capacity) {
  size_t n = TextLength(path);
  if (n == 0 || path[n - 1] == '\\') return;
  AppendText(path, capacity, "\\");
}

void RemoveBackslash(char* path) {
  size_t n = TextLength(path);
  if (n > 3 && path[n - 1] == '\\') path[n - 1] = 0;
}
