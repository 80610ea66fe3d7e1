// The UI driver: finds, reads and works the windows of other processes for the end-to-end tests
// (host side: tests/e2e/harness/ui_driver.h). Runs under Wine on the same desktop as the program
// under test.
//
//   uidriver COMMAND ARGUMENTS...   one command; exit code 0 for "ok", 1 for "error"
//   uidriver -                      commands from standard input, one a line, one reply line each,
//                                   until "quit" or the end of the input (a session saves the
//                                   start of a Wine process per command)
//
// Every reply is one line: "ok VALUE" or "error WHY". Windows are handles as "0x1A2B".
//
//   find [class=C] [title=T] [owner=W] [visible=0|1]   a top-level window of any process
//   child W [id=N] [class=C] [title=T] [visible=0|1]   a descendant of W, at any depth
//   children W                  every descendant of W
//   wait MS VALUE COMMAND ...   repeats COMMAND until it succeeds with VALUE ("*": any) or MS pass
//   exists W                    1 or 0
//   text W                      WM_GETTEXT (rich text too, with \r\n line ends)
//   textrange W START END       rich text by character positions (END -1: to the end)
//   charformat W START END      bold= italic= underline= strike= link= colour=RRGGBB|auto
//                               size=TWIPS face="..." ("?" where the range differs)
//   class W, id W, parent W, owner W
//   rect W, client W            LEFT TOP RIGHT BOTTOM on the screen
//   style W                     STYLE EXSTYLE, in hex
//   extent W FACE HEIGHT WEIGHT [WIDTH]   WIDTH HEIGHT that W's text takes in that font (a
//                               LOGFONT height: negative for the characters' height), on one
//                               line, or broken into lines of at most WIDTH
//   enabled W, visible W, checked W (0, 1, 2), focus W (the focused window of W's thread),
//   foreground
//   click W                     BM_CLICK, posted
//   settext W TEXT              WM_SETTEXT
//   post W MSG WPARAM LPARAM, send W MSG WPARAM LPARAM   numbers only; send gives the result
//   msgtext DIALOG              the text of a message box
//   press DIALOG ID|CAPTION     BM_CLICK on the dialog's button ("&" ignored in captions)
//   activate W                  W's top-level window becomes the foreground window
//   mouseclick W [X Y]          a real left click at W's centre or at a point of its client area
//   key KEYS                    real keys: [ctrl+][alt+][shift+]enter|escape|tab|space|LETTER|...
//   type TEXT                   real keys for each character
//   screenshot FILE [W]         the screen (or what it shows of W) as a 24-bit BMP file
//   pixel X Y                   RRGGBB of the screen
//   screen                      WIDTH HEIGHT BITS [palette]
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

#include "tests/uidriver/driver.h"

namespace {

typedef Reply (*Command)(const Args&);

struct NamedCommand {
  const char* name;
  Command run;
};

Reply Wait(const Args& args);

const NamedCommand Commands[] = {
    {"find", FindTopLevel},      {"child", FindChild},           {"children", ListChildren},
    {"wait", Wait},              {"exists", Exists},             {"text", ReadText},
    {"textrange", ReadTextRange}, {"charformat", ReadCharFormat}, {"class", ReadClass},
    {"id", ReadId},              {"parent", ReadParent},         {"owner", ReadOwner},
    {"rect", ReadRect},          {"client", ReadClientRect},     {"style", ReadStyle},
    {"enabled", ReadEnabled},
    {"visible", ReadVisible},    {"checked", ReadChecked},       {"focus", ReadFocus},
    {"foreground", ReadForeground}, {"click", ClickButton},      {"settext", SetText},
    {"post", PostToWindow},      {"send", SendToWindow},         {"msgtext", MessageText},
    {"press", PressButton},      {"activate", Activate},         {"mouseclick", MouseClick},
    {"key", SendKey},            {"type", TypeText},             {"screenshot", Screenshot},
    {"pixel", ReadPixel},        {"screen", ReadScreen},         {"extent", MeasureText},
};

Reply Run(const Args& tokens) {
  if (tokens.empty()) return Error("empty command");
  for (const NamedCommand& c : Commands)
    if (tokens[0] == c.name) return c.run(Args(tokens.begin() + 1, tokens.end()));
  return Error("unknown command \"" + Escape(tokens[0]) + "\"");
}

std::string CommandText(const Args& tokens) {
  std::string text;
  for (const std::string& t : tokens) text += (text.empty() ? "" : " ") + t;
  return text;
}

// Polls: the program under test changes its windows in its own time.
Reply Wait(const Args& args) {
  long bound;
  if (args.size() < 3 || !ParseNumber(args[0], &bound) || bound < 0)
    return Error("usage: wait MILLISECONDS VALUE|* COMMAND ARGUMENTS...");
  const std::string& wanted = args[1];
  Args command(args.begin() + 2, args.end());
  if (command[0] == "wait") return Error("wait cannot wait for a wait");
  DWORD start = GetTickCount();
  Reply last;
  for (;;) {
    last = Run(command);
    if (last.ok && (wanted == "*" || last.text == Escape(wanted))) return last;
    if (GetTickCount() - start >= (DWORD)bound) break;
    Sleep(20);
  }
  return Error("after " + std::to_string(bound) + " ms, \"" + Escape(CommandText(command)) + "\" still gave " +
               (last.ok ? "ok \"" + last.text + "\"" : "error: " + last.text) +
               (wanted == "*" ? "" : " (waited for \"" + Escape(wanted) + "\")"));
}

void Print(const Reply& reply) {
  printf("%s%s%s\n", reply.ok ? "ok" : "error", reply.text.empty() ? "" : " ", reply.text.c_str());
  fflush(stdout);
}

int RunSession() {
  char line[65536];
  while (fgets(line, sizeof line, stdin)) {
    Args tokens;
    std::string error;
    if (!SplitCommandLine(line, &tokens, &error)) {
      Print(Error(error));
      continue;
    }
    if (tokens.size() == 1 && tokens[0] == "quit") break;
    Print(Run(tokens));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Replies end with a bare line feed, whoever reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc == 2 && strcmp(argv[1], "-") == 0) return RunSession();
  Reply reply = Run(Args(argv + 1, argv + argc));
  Print(reply);
  return reply.ok ? 0 : 1;
}
