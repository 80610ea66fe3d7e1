// What the tests of the modal dialogs share: an action that runs from inside a dialog's modal
// loop once the dialog is there, and a stand-in for the wizard frame to own it.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dialogtest {

inline std::string TextOf(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Polls, from a thread timer that the modal loop dispatches, for a visible dialog of this thread
// owned by owner, then runs the action on it once. The modal loop keeps running meanwhile, so
// whatever the action posts (keys, commands) goes through the dialog manager.
class WhenDialogShows {
 public:
  WhenDialogShows(HWND owner, std::function<void(HWND)> action) {
    owner_ = owner;
    action_ = std::move(action);
    found_ = NULL;
    timer_ = SetTimer(NULL, 0, 10, Tick);
    EXPECT_NE(timer_, 0u);
  }
  ~WhenDialogShows() {
    if (timer_) KillTimer(NULL, timer_);
    action_ = nullptr;
  }
  // The dialog the action ran on, or null when none showed.
  static HWND Dialog() { return found_; }

 private:
  static BOOL CALLBACK Consider(HWND window, LPARAM) {
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != "#32770" || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != owner_)
      return TRUE;
    found_ = window;
    return FALSE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (found_) return;
    EnumThreadWindows(GetCurrentThreadId(), Consider, 0);
    if (!found_) return;
    KillTimer(NULL, timer_);
    timer_ = 0;
    action_(found_);
  }
  static inline HWND owner_ = NULL;
  static inline HWND found_ = NULL;
  static inline UINT_PTR timer_ = 0;
  static inline std::function<void(HWND)> action_;
};

// A key pressed in the dialog as the keyboard would deliver it: to the control with the focus,
// where the dialog manager's IsDialogMessage in the modal loop looks at it.
inline void PressKey(HWND dialog, WPARAM key) {
  HWND focus = GetFocus();
  HWND target = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
  PostMessageA(target, WM_KEYDOWN, key, 1);
  PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

// A visible top-level window standing in for the wizard frame.
class OwnerWindow {
 public:
  OwnerWindow() {
    window_ = CreateWindowExA(0, "STATIC", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, NULL, NULL,
                              GetModuleHandleA(NULL), NULL);
    EXPECT_TRUE(window_);
  }
  ~OwnerWindow() { DestroyWindow(window_); }
  HWND Handle() const { return window_; }

 private:
  HWND window_;
};

}  // namespace dialogtest
