// Real input: SendInput goes through the system's input queue like a person's keys and clicks,
// so the key state, the dialog manager's keys (Enter, Escape, Tab, Alt+letter) and activation all
// behave as they do for a person; posted key messages would leave them alone.
#include <ctype.h>
#include <string.h>

#include "tests/uidriver/driver.h"

namespace {

// These keys share their scan codes with the numeric keypad; the extended flag is what tells the
// two apart.
bool IsExtendedKey(WORD key) {
  switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE: return true;
    default: return false;
  }
}

INPUT KeyInput(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  // The virtual key decides which key is pressed, since KEYEVENTF_SCANCODE is not set; the scan
  // code is filled in for programs that look at it in the key message.
  input.ki.wScan = (WORD)MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

// Presses modifiers, the key, then lets go in reverse order.
void AddChord(std::vector<INPUT>* inputs, const std::vector<WORD>& modifiers, WORD key) {
  // With ctrl and shift as modifiers and the key A this appends six events: ctrl down, shift down,
  // A down, A up, shift up, ctrl up.
  for (WORD m : modifiers) inputs->push_back(KeyInput(m, false));
  inputs->push_back(KeyInput(key, false));
  inputs->push_back(KeyInput(key, true));
  // The index is tested before it is lowered, so the unsigned count stops at 0 instead of
  // wrapping, also when there are no modifiers.
  for (size_t i = modifiers.size(); i-- > 0;) inputs->push_back(KeyInput(modifiers[i], true));
}

// One SendInput call for the whole batch keeps other input from slipping in between its events. A
// count below the number asked for is a failure; an empty batch succeeds without a call, so typing
// an empty text is fine.
bool Send(std::vector<INPUT>& inputs) {
  return inputs.empty() || SendInput((UINT)inputs.size(), inputs.data(), sizeof(INPUT)) == inputs.size();
}

struct NamedKey {
  const char* name;
  WORD key;
};

const NamedKey Keys[] = {
    {"enter", VK_RETURN}, {"return", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
    {"tab", VK_TAB},      {"space", VK_SPACE},   {"backspace", VK_BACK}, {"delete", VK_DELETE},
    {"insert", VK_INSERT}, {"left", VK_LEFT},    {"right", VK_RIGHT},  {"up", VK_UP},
    {"down", VK_DOWN},    {"home", VK_HOME},     {"end", VK_END},      {"pageup", VK_PRIOR},
    {"pagedown", VK_NEXT}, {"f1", VK_F1},        {"f2", VK_F2},        {"f3", VK_F3},
    {"f4", VK_F4},        {"f5", VK_F5},         {"f10", VK_F10},
};

// Tries the names in the table first, without regard to case, then a single letter or digit, whose
// virtual key code equals its upper-case ASCII code: "a" gives 0x41.
bool KeyByName(const std::string& name, WORD* key) {
  for (const NamedKey& k : Keys)
    if (lstrcmpiA(k.name, name.c_str()) == 0) {
      *key = k.key;
      return true;
    }
  if (name.size() == 1 && isalnum((unsigned char)name[0])) {
    *key = (WORD)toupper((unsigned char)name[0]);
    return true;
  }
  return false;
}

}  // namespace

Reply Activate(const Args& args) {
  HWND window;
  Reply reply;
  if (args.size() != 1) return Error("usage: activate WINDOW");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  // Only a top-level window can be in the foreground, so the handle of a control inside it is
  // accepted and stands for its root.
  HWND root = GetAncestor(window, GA_ROOT);
  // The return value is not used; the loop below decides by looking at the foreground window every
  // 20 ms for up to 3 seconds.
  SetForegroundWindow(root);
  // The window's own thread carries the activation out.
  for (DWORD start = GetTickCount(); GetTickCount() - start < 3000; Sleep(20))
    if (GetForegroundWindow() == root) return Ok();
  return Error("could not bring " + Describe(root) + " to the foreground; the foreground is " +
               Describe(GetForegroundWindow()));
}

Reply MouseClick(const Args& args) {
  HWND window;
  Reply reply;
  if (args.size() != 1 && args.size() != 3) return Error("usage: mouseclick WINDOW [CLIENT_X CLIENT_Y]");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  POINT point;
  if (args.size() == 3) {
    long x, y;
    if (!ParseNumber(args[1], &x) || !ParseNumber(args[2], &y)) return Error("bad point " + args[1] + " " + args[2]);
    point = {x, y};
    ClientToScreen(window, &point);
  } else {
    RECT rect;
    GetWindowRect(window, &rect);
    // The default point is the middle of the whole window, frame included, and is already in
    // screen coordinates: a rectangle from 100,50 to 300,80 gives 200,65.
    point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  // A click lands on whatever shows at the point: say so rather than click something else.
  HWND there = WindowFromPoint(point);
  // A child showing at the point is accepted, as it is part of the window; a parent or a window
  // lying on top is not.
  if (there != window && !IsChild(window, there))
    return Error("the point " + std::to_string(point.x) + "," + std::to_string(point.y) + " of " + Describe(window) +
                 " shows " + Describe(there));
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  std::vector<INPUT> inputs(3);
  for (INPUT& input : inputs) {
    input.type = INPUT_MOUSE;
    // Absolute positions run from 0 to 65535 across the primary screen. At a width of 1920, x =
    // 1919 gives 65535 and x = 0 gives 0; half the width is added before dividing for rounding.
    // The product is taken in 64 bits because 65535 times a large coordinate would overflow a
    // LONG.
    input.mi.dx = (LONG)(((long long)point.x * 65535 + width / 2) / (width > 1 ? width - 1 : 1));
    input.mi.dy = (LONG)(((long long)point.y * 65535 + height / 2) / (height > 1 ? height - 1 : 1));
  }
  // Each button event carries the position: a pointer report of the display driver arriving in
  // between (from an earlier position) cannot move the click elsewhere.
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  inputs[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  if (!Send(inputs)) return Error("SendInput refused the click");
  // The reply holds the screen position clicked, even when the arguments were client coordinates.
  return Ok(std::to_string(point.x) + " " + std::to_string(point.y));
}

Reply SendKey(const Args& args) {
  if (args.size() != 1) return Error("usage: key [ctrl+][alt+][shift+]NAME (enter, escape, tab, space, a letter, ...)");
  std::vector<WORD> modifiers;
  std::string rest = args[0];
  for (;;) {
    size_t plus = rest.find('+');
    // A plus sign at the very end is not taken as a separator, so it stays in the key name.
    // "ctrl+shift+a" leaves the modifiers ctrl and shift and the key "a".
    if (plus == std::string::npos || plus + 1 == rest.size()) break;
    std::string modifier = rest.substr(0, plus);
    if (lstrcmpiA(modifier.c_str(), "ctrl") == 0)
      modifiers.push_back(VK_CONTROL);
    else if (lstrcmpiA(modifier.c_str(), "alt") == 0)
      modifiers.push_back(VK_MENU);
    else if (lstrcmpiA(modifier.c_str(), "shift") == 0)
      modifiers.push_back(VK_SHIFT);
    else
      return Error("unknown modifier \"" + Escape(modifier) + "\" in \"" + Escape(args[0]) + "\"");
    rest = rest.substr(plus + 1);
  }
  WORD key;
  if (!KeyByName(rest, &key)) return Error("unknown key \"" + Escape(rest) + "\"");
  std::vector<INPUT> inputs;
  AddChord(&inputs, modifiers, key);
  if (!Send(inputs)) return Error("SendInput refused the key " + args[0]);
  return Ok();
}

Reply TypeText(const Args& args) {
  if (args.size() != 1) return Error("usage: type TEXT");
  std::vector<INPUT> inputs;
  for (unsigned char c : args[0]) {
    SHORT mapped = VkKeyScanA((CHAR)c);
    // VkKeyScanA gives the key in the low byte and the shift state in the high byte, or -1 for no
    // key. Characters needing Ctrl or Alt (0x0600) take the other path, so the target does not see
    // them as shortcuts. On a US layout "A" is 0x0141: Shift plus key 0x41.
    if (mapped != -1 && !(mapped & 0x0600)) {
      std::vector<WORD> modifiers;
      if (mapped & 0x0100) modifiers.push_back(VK_SHIFT);
      AddChord(&inputs, modifiers, (WORD)(mapped & 0xFF));
      continue;
    }
    // A character without a plain key of its own arrives as the character itself.
    WCHAR wide = 0;
    MultiByteToWideChar(CP_ACP, 0, (const char*)&c, 1, &wide, 1);
    for (bool up : {false, true}) {
      INPUT input = {};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = wide;
      // With KEYEVENTF_UNICODE the scan code field carries the UTF-16 unit and the virtual key
      // stays 0.
      input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
      inputs.push_back(input);
    }
  }
  if (!Send(inputs)) return Error("SendInput refused the text");
  return Ok();
}
