/*
 * Turns command lines into tokens, tokens into numbers and window handles, and results back into
 * one-line printable text. SplitCommandLine undoes what Escape writes, provided the text stands in
 * double quotes. The parsing helpers return false on bad input, and ParseWindow also fills in the
 * reply that a command can return as it is. Questions put to a window's thread pass through
 * SendBounded, so a target that hangs leads to a failure or an empty text instead of a driver that
 * waits forever.
 */
#include <stdio.h>
#include <stdlib.h>

#include "tests/uidriver/driver.h"

Reply Ok(const std::string& value) { return Reply{true, value}; }
Reply Error(const std::string& why) { return Reply{false, why}; }

std::string Escape(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Two hex digits in every case, as SplitCommandLine reads exactly two: byte 0xE9 becomes
        // \xE9.
        if (c < 0x20 || c >= 0x7F) {
          char hex[8];
          snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += (char)c;
        }
    }
  }
  return out;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool SplitCommandLine(const std::string& line, Args* tokens, std::string* error) {
  tokens->clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n') {
      ++i;
      continue;
    }
    std::string token;
    // An unquoted token runs to the next blank; quotes and backslashes inside it are plain
    // characters.
    if (line[i] != '"') {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
        token += line[i++];
      tokens->push_back(token);
      continue;
    }
    ++i;
    bool closed = false;
    while (i < line.size()) {
      char c = line[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c != '\\') {
        token += c;
        continue;
      }
      // A backslash at the end of the line leaves the token unclosed and is reported as such
      // below.
      if (i >= line.size()) break;
      char e = line[i++];
      switch (e) {
        case 'n': token += '\n'; break;
        case 'r': token += '\r'; break;
        case 't': token += '\t'; break;
        case 'x': {
          int high = i < line.size() ? HexDigit(line[i]) : -1;
          int low = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
          if (high < 0 || low < 0) {
            *error = "bad \\x escape in: " + line;
            return false;
          }
          token += (char)(high * 16 + low);
          i += 2;
          break;
        }
        default: token += e; break;
      }
    }
    if (!closed) {
      *error = "unclosed quote in: " + line;
      return false;
    }
    // Pushed even when empty, so "" in quotes passes an empty argument.
    tokens->push_back(token);
  }
  return true;
}

std::string HandleText(HWND window) {
  char text[24];
  // Windows handles carry 32 significant bits even in 64-bit programs, so unsigned long is wide
  // enough.
  snprintf(text, sizeof text, "0x%lX", (unsigned long)(uintptr_t)window);
  return text;
}

bool ParseNumber(const std::string& text, long* value) {
  // Needed because strtol stops at the terminator of an empty text, which the last check would
  // take for success.
  if (text.empty()) return false;
  char* end = nullptr;
  *value = strtol(text.c_str(), &end, 0);
  // Anything left over makes the number bad. Base 0 accepts "0x10" as 16 and reads "010" as octal
  // 8.
  return *end == '\0';
}

bool ParseWindow(const std::string& text, HWND* window, Reply* reply) {
  char* end = nullptr;
  unsigned long value = strtoul(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0') {
    *reply = Error("not a window handle: \"" + Escape(text) + "\"");
    return false;
  }
  *window = (HWND)(uintptr_t)value;
  if (!IsWindow(*window)) {
    *reply = Error("no window " + text + " (gone, or never there)");
    return false;
  }
  return true;
}

bool SplitOption(const std::string& text, std::string* name, std::string* value) {
  // Splits at the first "=", so the value may contain more of them: "a=b=c" gives "a" and "b=c".
  size_t at = text.find('=');
  if (at == std::string::npos) return false;
  *name = text.substr(0, at);
  *value = text.substr(at + 1);
  return true;
}

bool SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  DWORD_PTR answer = 0;
  // The return value tells whether an answer came; the answer itself is kept apart, as 0 is a
  // valid one.
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000, &answer))
    return false;
  if (result) *result = (LRESULT)answer;
  return true;
}

std::string WindowText(HWND window) {
  LRESULT length = 0;
  if (!SendBounded(window, WM_GETTEXTLENGTH, 0, 0, &length) || length < 0) return "";
  std::string text((size_t)length + 1, '\0');
  LRESULT copied = 0;
  if (!SendBounded(window, WM_GETTEXT, (WPARAM)text.size(), (LPARAM)&text[0], &copied)) return "";
  // The text may have changed since its length was asked for, so the count from WM_GETTEXT
  // decides, and the terminator is cut off.
  text.resize(copied >= 0 && (size_t)copied < text.size() ? (size_t)copied : 0);
  return text;
}

std::string ClassOf(HWND window) {
  char name[256];
  int length = GetClassNameA(window, name, sizeof name);
  return std::string(name, length > 0 ? (size_t)length : 0);
}

std::string Describe(HWND window) {
  char id[16];
  snprintf(id, sizeof id, "%d", GetDlgCtrlID(window));
  return HandleText(window) + " (class \"" + Escape(ClassOf(window)) + "\", id " + id + ", text \"" +
         Escape(WindowText(window)) + "\")";
}
