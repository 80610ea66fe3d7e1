/*
 * Turns method calls into one-line commands for a driver process and its one-line answers into
 * values. Command does each exchange and keeps output beyond the current answer in pending_;
 * answers carry no identifier, so they belong to commands by order alone. Value and Act add a test
 * failure when the answer is not ok, while Find and FindChild use Command directly and return 0. A
 * wait is a single "wait" command wrapped around an ordinary query, so one exchange covers all of
 * it.
 */
#include "harness/ui_driver.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <sstream>

namespace e2e {
namespace {

// The driver's quoting: one token in double quotes with \\, \", \n, \r, \t and \xHH.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that a byte such as 0xC3 is printed as \xC3; sign-extended it would take eight
  // digits. A newline in the text becomes \x0A, which keeps the command on one line.
  for (unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}

// Reverses the escapes of an answer: \x41 gives A. A backslash at the very end stands for itself,
// and an escape that is not known gives its bare letter.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char e = text[++i];
    if (e == 'n') out += '\n';
    else if (e == 'r') out += '\r';
    else if (e == 't') out += '\t';
    else if (e == 'x' && i + 2 < text.size()) {
      out += (char)strtol(text.substr(i + 1, 2).c_str(), nullptr, 16);
      i += 2;
    } else out += e;
  }
  return out;
}

// For failure messages: the words appear without the quoting that Command sends.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// Base 0 accepts the 0x form that Handle writes. The empty text that Value returns after a failure
// becomes 0, which is no window.
Window ParseHandle(const std::string& text) { return (Window)strtoul(text.c_str(), nullptr, 0); }

// Empty text leaves all four edges at 0.
ScreenRect ParseRect(const std::string& text) {
  ScreenRect r;
  std::istringstream in(text);
  in >> r.left >> r.top >> r.right >> r.bottom;
  return r;
}

}  // namespace

std::string UiProgram(const std::string& name) {
  return std::filesystem::absolute(WinBuild() + "/tests/uidriver/" + name + ".exe");
}

std::string ArtefactPath(const std::string& name) {
  // scripts/demo sends the screenshots of its walk through the wizard to a folder of its own.
  const char* chosen = getenv("TOVIK_ARTEFACTS");
  // A variable that is set but empty counts as unset.
  std::filesystem::path folder = std::filesystem::absolute(chosen && *chosen ? chosen : WinBuild() + "/../test-artifacts");
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

// Does not wait for a sign of life. If the process could not be spawned, pid stays -1, ok() is
// false and each Command says so in its reply.
UiDriver::UiDriver() : session_(StartConversation(UiProgram("uidriver"), {"-"})) {}

UiDriver::~UiDriver() {
  if (session_.pid <= 0) return;
  Command({"quit"}, 0);
  // The output pipe stays open until the process is reaped, so that a last write by the driver
  // does not meet a closed pipe.
  close(session_.input);
  // The driver ends at "quit"; a hung one is ended at the bound.
  if (!PollUntil([&] { return waitpid(session_.pid, nullptr, WNOHANG) == session_.pid; }, 10)) {
    // SIGKILL cannot be ignored, so the blocking waitpid after it comes to an end.
    kill(session_.pid, SIGKILL);
    waitpid(session_.pid, nullptr, 0);
  }
  close(session_.output);
}

// Sends one line and reads one line back. A refusal by the driver, a driver that has ended and one
// that stays silent all come back as ok == false with the reason in value; whether that fails the
// test is left to the caller.
UiDriver::Reply UiDriver::Command(const std::vector<std::string>& words, int boundSeconds) {
  Reply reply;
  if (session_.pid <= 0) {
    reply.value = "the UI driver " + UiProgram("uidriver") + " did not start";
    return reply;
  }
  std::string line;
  for (const std::string& w : words) line += (line.empty() ? "" : " ") + Quote(w);
  line += "\n";
  if (write(session_.input, line.data(), line.size()) != (ssize_t)line.size()) {
    reply.value = "the UI driver has gone (cannot write to it)";
    return reply;
  }
  // No answer is read for "quit", and the reply keeps ok == false; the destructor ignores it.
  if (words.size() == 1 && words[0] == "quit") return reply;
  // A wait answers when its own bound has passed.
  if (words.size() > 1 && words[0] == "wait") boundSeconds = std::max(boundSeconds, atoi(words[1].c_str()) / 1000 + 30);
  // By now a wait of 60000 ms has raised the bound to 60 + 30 = 90 seconds, while one of 20000 ms
  // gives 50 and leaves the default of 60 in place.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
  size_t end;
  // The buffer is searched before anything is read, because an earlier read may already have taken
  // in this answer.
  while ((end = pending_.find('\n')) == std::string::npos) {
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      reply.value = "no answer from the UI driver within " + std::to_string(boundSeconds) + " s to: " + Joined(words);
      return reply;
    }
    pollfd p = {session_.output, POLLIN, 0};
    // A timeout and an interrupted poll both go back to the deadline check.
    if (poll(&p, 1, left) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(session_.output, buffer, sizeof buffer);
    // Zero means that no process holds the write end any more. The pipe is non-blocking, so EAGAIN
    // only says that nothing is there yet.
    if (n == 0 || (n < 0 && errno != EAGAIN)) {
      reply.value = "the UI driver ended while answering: " + Joined(words);
      return reply;
    }
    if (n > 0) pending_.append(buffer, (size_t)n);
  }
  std::string answer = pending_.substr(0, end);
  // The bytes after the newline stay for the next command.
  pending_.erase(0, end + 1);
  if (answer.compare(0, 2, "ok") == 0) {
    reply.ok = true;
    // "ok 0x10042" gives the text from index 3 on. A bare "ok" has no value, and the size check
    // keeps substr within the text.
    reply.value = answer.size() > 3 ? Unescape(answer.substr(3)) : "";
  } else {
    // Only the driver's reason is kept: "error no window" becomes "no window".
    reply.value = answer.compare(0, 6, "error ") == 0 ? answer.substr(6) : "unreadable answer: " + answer;
  }
  return reply;
}

// A failed command and an empty answer both return "", and only the added test failure tells them
// apart. ADD_FAILURE does not stop the test, so callers must cope with the empty text.
std::string UiDriver::Value(const std::vector<std::string>& words) {
  Reply reply = Command(words);
  if (!reply.ok) ADD_FAILURE() << "UI driver: " << Joined(words) << ": " << reply.value;
  return reply.ok ? reply.value : "";
}

bool UiDriver::Act(const std::vector<std::string>& words) {
  Reply reply = Command(words);
  if (!reply.ok) ADD_FAILURE() << "UI driver: " << Joined(words) << ": " << reply.value;
  return reply.ok;
}

// WaitForFocus sends this text as the expected value, so its form matters: 0x1A2B, with capital
// digits and no padding.
std::string UiDriver::Handle(Window window) {
  char text[16];
  snprintf(text, sizeof text, "0x%X", window);
  return text;
}

// An empty class or title is left out of the query, so that it does not restrict the search.
Window UiDriver::Find(const std::string& className, const std::string& title) {
  std::vector<std::string> words = {"find"};
  if (!className.empty()) words.push_back("class=" + className);
  if (!title.empty()) words.push_back("title=" + title);
  Reply reply = Command(words);
  return reply.ok ? ParseHandle(reply.value) : 0;
}

Window UiDriver::FindChild(Window parent, int id) {
  Reply reply = Command({"child", Handle(parent), "id=" + std::to_string(id)});
  return reply.ok ? ParseHandle(reply.value) : 0;
}

// Puts the bound and the expected value in front of the query, as in: wait 20000 1 enabled
// 0x10042. The value is compared as text, so it must be written as the driver would answer.
bool UiDriver::WaitFor(const std::vector<std::string>& query, const std::string& value, int ms) {
  std::vector<std::string> words = {"wait", std::to_string(ms), value};
  words.insert(words.end(), query.begin(), query.end());
  return Act(words);
}

Window UiDriver::WaitForWindow(const std::string& className, const std::string& title, int ms) {
  // The "*" stands where WaitFor puts its expected value, since the handle cannot be known
  // beforehand.
  std::vector<std::string> words = {"wait", std::to_string(ms), "*", "find", "visible=1"};
  if (!className.empty()) words.push_back("class=" + className);
  if (!title.empty()) words.push_back("title=" + title);
  return ParseHandle(Value(words));
}

Window UiDriver::WaitForChild(Window parent, int id, int ms) {
  return ParseHandle(Value({"wait", std::to_string(ms), "*", "child", Handle(parent), "id=" + std::to_string(id)}));
}

Window UiDriver::WaitForMessageBox(const std::string& caption, int ms) {
  return ParseHandle(Value({"wait", std::to_string(ms), "*", "find", "class=#32770", "title=" + caption, "visible=1"}));
}

// Waits for the answer "0" of the same query that Exists reads.
bool UiDriver::WaitUntilGone(Window window, int ms) { return WaitFor({"exists", Handle(window)}, "0", ms); }
bool UiDriver::WaitForText(Window window, const std::string& text, int ms) {
  return WaitFor({"text", Handle(window)}, text, ms);
}
bool UiDriver::WaitForEnabled(Window window, bool enabled, int ms) {
  return WaitFor({"enabled", Handle(window)}, enabled ? "1" : "0", ms);
}
// The handle is used twice: in the query it selects the thread that is asked, and as the value it
// is the window that must have the focus.
bool UiDriver::WaitForFocus(Window control, int ms) { return WaitFor({"focus", Handle(control)}, Handle(control), ms); }

std::string UiDriver::Text(Window window) { return Value({"text", Handle(window)}); }
std::string UiDriver::TextRange(Window richText, int start, int end) {
  return Value({"textrange", Handle(richText), std::to_string(start), std::to_string(end)});
}

CharFormat UiDriver::Format(Window richText, int start, int end) {
  CharFormat format;
  std::string text = Value({"charformat", Handle(richText), std::to_string(start), std::to_string(end)});
  // "name=value" pairs; the face is quoted and may hold spaces.
  size_t at = 0;
  // Each turn takes one pair and moves past the space behind it. In bold=1 face="Segoe UI" the
  // first pair ends at index 6, so the second turn starts at 7 and reads the face up to its
  // closing quote.
  while (at < text.size()) {
    size_t equals = text.find('=', at);
    if (equals == std::string::npos) break;
    std::string name = text.substr(at, equals - at), value;
    size_t next;
    if (equals + 1 < text.size() && text[equals + 1] == '"') {
      next = text.find('"', equals + 2);
      // Without a closing quote next is npos, and the length worked out from it is still so large
      // that substr takes the rest of the text.
      value = text.substr(equals + 2, next - equals - 2);
      // Skips the quote and the space. After the last pair this lies beyond the end, which the
      // loop's condition allows for.
      next = next == std::string::npos ? text.size() : next + 2;
    } else {
      next = text.find(' ', equals);
      value = text.substr(equals + 1, next == std::string::npos ? std::string::npos : next - equals - 1);
      next = next == std::string::npos ? text.size() : next + 1;
    }
    // An unknown name leaves field null, and its pair is skipped.
    std::string* field = name == "bold" ? &format.bold : name == "italic" ? &format.italic
                       : name == "underline" ? &format.underline : name == "strike" ? &format.strike
                       : name == "link" ? &format.link : name == "colour" ? &format.colour
                       : name == "size" ? &format.size : name == "face" ? &format.face : nullptr;
    if (field) *field = value;
    at = next;
  }
  return format;
}

std::string UiDriver::ClassName(Window window) { return Value({"class", Handle(window)}); }
// A failed read gives 0 here and in Checked, beside the test failure that Value adds.
int UiDriver::Id(Window window) { return atoi(Value({"id", Handle(window)}).c_str()); }
// False also when the read itself failed; Enabled and Visible do the same.
bool UiDriver::Exists(Window window) { return Value({"exists", Handle(window)}) == "1"; }
bool UiDriver::Enabled(Window window) { return Value({"enabled", Handle(window)}) == "1"; }
bool UiDriver::Visible(Window window) { return Value({"visible", Handle(window)}) == "1"; }
int UiDriver::Checked(Window window) { return atoi(Value({"checked", Handle(window)}).c_str()); }
Window UiDriver::Focus(Window window) { return ParseHandle(Value({"focus", Handle(window)})); }
Window UiDriver::Foreground() { return ParseHandle(Value({"foreground"})); }
ScreenRect UiDriver::WindowRect(Window window) { return ParseRect(Value({"rect", Handle(window)})); }
ScreenRect UiDriver::ClientRect(Window window) { return ParseRect(Value({"client", Handle(window)})); }
uint32_t UiDriver::Style(Window window) {
  return (uint32_t)strtoul(Value({"style", Handle(window)}).c_str(), nullptr, 16);
}
std::string UiDriver::MessageText(Window messageBox) { return Value({"msgtext", Handle(messageBox)}); }

bool UiDriver::Click(Window button) { return Act({"click", Handle(button)}); }
bool UiDriver::MouseClick(Window window) { return Act({"mouseclick", Handle(window)}); }
bool UiDriver::MouseClickAt(Window window, int clientX, int clientY) {
  return Act({"mouseclick", Handle(window), std::to_string(clientX), std::to_string(clientY)});
}
bool UiDriver::SetText(Window window, const std::string& text) { return Act({"settext", Handle(window), text}); }
bool UiDriver::Type(const std::string& text) { return Act({"type", text}); }
bool UiDriver::Key(const std::string& keys) { return Act({"key", keys}); }
bool UiDriver::Activate(Window window) { return Act({"activate", Handle(window)}); }
bool UiDriver::Press(Window dialog, const std::string& button) { return Act({"press", Handle(dialog), button}); }
bool UiDriver::Post(Window window, unsigned message, long wParam, long lParam) {
  return Act({"post", Handle(window), std::to_string(message), std::to_string(wParam), std::to_string(lParam)});
}
// A failed command returns 0, which is a possible message result too; the test failure added by
// Value marks the difference.
long UiDriver::Send(Window window, unsigned message, long wParam, long lParam) {
  return strtol(Value({"send", Handle(window), std::to_string(message), std::to_string(wParam), std::to_string(lParam)})
                    .c_str(),
                nullptr, 10);
}

bool UiDriver::Screenshot(const std::string& unixPath, Window window) {
  // The driver writes BMP files; ImageMagick makes the PNG files that documents show.
  bool png = unixPath.size() > 4 && unixPath.compare(unixPath.size() - 4, 4, ".png") == 0;
  // For shot.png the driver first writes shot.png.bmp next to it.
  std::string bmp = png ? unixPath + ".bmp" : unixPath;
  // The driver is started in the prefix's drive_c folder, so a relative path would mean another
  // place there than here.
  std::vector<std::string> words = {"screenshot", ToWindowsPath(std::filesystem::absolute(bmp))};
  if (window) words.push_back(Handle(window));
  bool taken = Act(words);
  if (!taken || !png) return taken;
  std::string command = "convert '" + bmp + "' '" + unixPath + "'";
  bool converted = std::system(command.c_str()) == 0;
  // The intermediate file goes whether or not the conversion worked.
  std::filesystem::remove(bmp);
  if (!converted) ADD_FAILURE() << "cannot convert the screenshot: " << command;
  return converted;
}

// The colour is compared as text, so it is padded to six capital digits: 0xFF80 is sent as 00FF80.
bool UiDriver::WaitForPixel(int x, int y, uint32_t colour, int ms) {
  char text[16];
  snprintf(text, sizeof text, "%06X", colour);
  return WaitFor({"pixel", std::to_string(x), std::to_string(y)}, text, ms);
}

// A failed read gives 0, the same number as black.
uint32_t UiDriver::Pixel(int x, int y) {
  return (uint32_t)strtoul(Value({"pixel", std::to_string(x), std::to_string(y)}).c_str(), nullptr, 16);
}

ScreenInfo UiDriver::Screen() {
  ScreenInfo info;
  // An answer such as "1024 768 8 palette" fills the four fields in turn. After a failure the text
  // is empty and info keeps its zeros.
  std::istringstream in(Value({"screen"}));
  std::string palette;
  in >> info.width >> info.height >> info.bits >> palette;
  info.palette = palette == "palette";
  return info;
}

}  // namespace e2e
