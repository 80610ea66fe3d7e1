// The background window: its answer to the identity query, the single-instance test that
// relies on it, its system-menu handling, and the window and frame of both modes.
#include <windows.h>

#include <gtest/gtest.h>

#include "package/store.h"
#include "run/startup.h"
#include "state/run_state.h"
#include "state/wizard_state.h"
#include "tests/win/wizard_background_support.h"
#include "wizard/background_window.h"

namespace {

// A hidden window of the class in this process, as a quiet run keeps one.
class BackgroundWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRun_ = g_run;
    savedWizard_ = g_wizard;
    ASSERT_TRUE(BackgroundClassRegistered());
    g_run.instanceIdentity = InstanceIdentity("C:\\media\\setup.exe");
    ASSERT_EQ(CreateHiddenBackgroundWindow(), 1);
    window_ = (HWND)g_wizard.backgroundWindow;
  }
  void TearDown() override {
    DestroyWindow(window_);
    MSG message;  // the quit message the window posts when it goes
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    }
    g_run = savedRun_;
    g_wizard = savedWizard_;
  }
  HWND window_ = NULL;
  RunState savedRun_;
  WizardState savedWizard_;
};

}  // namespace

TEST_F(BackgroundWindowFixture, AnswersTheIdentityQueryOnlyWithItsParameters) {
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_EQ((uint32_t)SendMessageA(window_, 0x8001, 1, 2), g_run.instanceIdentity);
  EXPECT_EQ(SendMessageA(window_, 0x8001, 2, 2), 0);
  EXPECT_EQ(SendMessageA(window_, 0x8001, 1, 0), 0);
}

TEST_F(BackgroundWindowFixture, IdentityDependsOnTheExactPath) {
  EXPECT_NE(InstanceIdentity("C:\\media\\setup.exe"), InstanceIdentity("C:\\MEDIA\\setup.exe"));
  EXPECT_NE(InstanceIdentity("C:\\media\\setup.exe"), InstanceIdentity("C:\\other\\setup.exe"));
  EXPECT_EQ(InstanceIdentity(""), 0u);
}

TEST_F(BackgroundWindowFixture, SecondRunOfTheSameFileBringsTheFirstToTheFront) {
  // Another path: the first run is not ours, nothing moves.
  EXPECT_FALSE(BringOtherRunToFront(InstanceIdentity("C:\\other\\setup.exe")));

  ShowWindow(window_, SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(IsIconic(window_));
  HWND popup = CreateWindowExA(0, "STATIC", "popup", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, window_, NULL,
                               NULL, NULL);
  ASSERT_TRUE(popup);
  SetActiveWindow(popup);
  HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, NULL, NULL, NULL,
                               NULL);
  BringWindowToTop(other);

  EXPECT_TRUE(BringOtherRunToFront(g_run.instanceIdentity));
  EXPECT_FALSE(IsIconic(window_));  // restored
  // The first run's active popup is above the unrelated window.
  bool popupFirst = false;
  for (HWND w = GetTopWindow(NULL); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == popup) {
      popupFirst = true;
      break;
    }
    if (w == other) break;
  }
  EXPECT_TRUE(popupFirst);
  DestroyWindow(other);
  DestroyWindow(popup);
}

TEST_F(BackgroundWindowFixture, CloseFromTheSystemMenuActsAsCancel) {
  g_wizard.wizardResult = ResultNone;
  g_wizard.buttonBar = nullptr;
  EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_TRUE(IsWindow(window_));  // never closed directly
  EXPECT_EQ(g_wizard.wizardResult, ResultCancel);

  // With a button bar the Cancel button's command goes to it.
  HWND bar = CreateWindowExA(0, "STATIC", "bar", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  g_wizard.buttonBar = bar;
  g_wizard.wizardResult = ResultNone;
  SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(g_wizard.wizardResult, ResultNone);
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, bar, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(message.wParam, (WPARAM)IDCANCEL);
  g_wizard.buttonBar = nullptr;
  DestroyWindow(bar);
}

TEST_F(BackgroundWindowFixture, TheFrameFollowsActivationAndRestoring) {
  HWND frame = CreateWindowExA(0, "STATIC", "frame", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  ASSERT_TRUE(frame);
  g_wizard.wizardFrame = frame;
  // The application's activation reaches the frame's caption as WM_NCACTIVATE.
  for (WPARAM active : {1, 0}) {
    SendMessageA(window_, WM_ACTIVATEAPP, active, 1234);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, frame, WM_NCACTIVATE, WM_NCACTIVATE, PM_REMOVE));
    EXPECT_EQ(message.wParam, active);
    EXPECT_EQ(message.lParam, 0);
  }
  // Restoring or maximising the background shows the frame again.
  for (WPARAM command : {SC_RESTORE, SC_MAXIMIZE | 2}) {
    ShowWindow(frame, SW_HIDE);
    SendMessageA(window_, WM_SYSCOMMAND, command, 0);
    EXPECT_TRUE(IsWindowVisible(frame)) << std::hex << command;
  }
  g_wizard.wizardFrame = nullptr;
  DestroyWindow(frame);
}

TEST_F(BackgroundWindowFixture, DestroyingTheWindowPostsTheQuitMessage) {
  DestroyWindow(window_);
  MSG message;
  bool quit = false;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
    if (message.message == WM_QUIT) quit = true;
  EXPECT_TRUE(quit);
}

// ---------------------------------------------------------------------------------------------
// The background window of a wizard run and its frame, in both modes.

namespace {

class WizardWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRun_ = g_run;
    savedWizard_ = g_wizard;
    savedLayout_ = g_package.layout;
    ResetScreenCentre();
    g_run.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_run.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_TRUE(BackgroundClassRegistered());
    layout_ = LayoutRecord{};
    layout_.backColour = RGB(0, 0, 128);
    layout_.frameWidth = 400;
    layout_.frameHeight = 300;
    g_package.layout = &layout_;
  }
  void TearDown() override {
    if (g_wizard.backgroundWindow) DestroyWindow((HWND)g_wizard.backgroundWindow);
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    }
    g_package.layout = savedLayout_;
    g_run = savedRun_;
    g_wizard = savedWizard_;
  }
  HWND Background() const { return (HWND)g_wizard.backgroundWindow; }
  HWND Frame() const { return (HWND)g_wizard.wizardFrame; }
  DWORD Style(HWND window) const { return (DWORD)GetWindowLongA(window, GWL_STYLE); }

  LayoutRecord layout_;
  LayoutRecord* savedLayout_ = nullptr;
  RunState savedRun_;
  WizardState savedWizard_;
};

}  // namespace

TEST_F(WizardWindowFixture, WindowedClientAreaIsExactlyTheWizardsSizeCentredOnTheScreen) {
  struct {
    const char* label;
    int width, height;
  } cases[] = {{"smaller than the screen", 400, 300}, {"odd sizes", 501, 377},
               // The system itself keeps a window from growing much beyond the screen: only
               // the place is ours to check.
               {"larger than the screen: the client's corner at the screen's", g_run.screenWidth + 100,
                g_run.screenHeight + 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    layout_.frameWidth = c.width;
    layout_.frameHeight = c.height;
    ASSERT_EQ(CreateBackgroundWindow(), 1);
    RECT client;
    GetClientRect(Background(), &client);
    if (c.width < g_run.screenWidth) {
      EXPECT_EQ(client.right, c.width);
      EXPECT_EQ(client.bottom, c.height);
    }
    // The outer size is the client's grown by the caption and border; that is centred, which
    // puts the client's corner at the centring offset.
    RECT outer = {0, 0, c.width, c.height};
    AdjustWindowRectEx(&outer, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, 0);
    int dx = (g_run.screenWidth - (outer.right - outer.left)) / 2;
    int dy = (g_run.screenHeight - (outer.bottom - outer.top)) / 2;
    POINT corner = {0, 0};
    ClientToScreen(Background(), &corner);
    EXPECT_EQ(corner.x, dx > 0 ? dx : 0);
    EXPECT_EQ(corner.y, dy > 0 ? dy : 0);
    EXPECT_EQ(Style(Background()) & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_POPUP),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_TRUE(IsWindowVisible(Background()));
    // The frame is the child dialog of template 112.
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Style(Frame()) & WS_CHILD);
    EXPECT_EQ(GetParent(Frame()), Background());
    EXPECT_EQ(g_screenCentre.x, g_run.screenWidth / 2);
    EXPECT_EQ(g_screenCentre.y, g_run.screenHeight / 2);
    DestroyWindow(Background());
    g_wizard.backgroundWindow = g_wizard.wizardFrame = nullptr;
  }
}

TEST_F(WizardWindowFixture, FullScreenCoversTheScreenWithTheFrameFloatingOverIt) {
  struct {
    const char* label;
    uint32_t flags;
    DWORD style;  // of the background window, among popup, caption and sizing frame
  } cases[] = {
      {"bare popup", LayoutFlags::FullScreen, WS_POPUP},
      {"framed", LayoutFlags::FullScreen | LayoutFlags::FramedFullScreen, WS_CAPTION | WS_THICKFRAME},
      {"framed, maximised", LayoutFlags::FullScreen | LayoutFlags::FramedFullScreen | LayoutFlags::Maximized,
       WS_CAPTION | WS_THICKFRAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    layout_.flags = c.flags | LayoutFlags::Gradient;
    ASSERT_EQ(CreateBackgroundWindow(), 1);
    EXPECT_EQ(Style(Background()) & (WS_POPUP | WS_CAPTION | WS_THICKFRAME), c.style);
    EXPECT_TRUE(Style(Background()) & WS_CLIPCHILDREN);
    RECT window;
    GetWindowRect(Background(), &window);
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, g_run.screenWidth);
    EXPECT_EQ(window.bottom, g_run.screenHeight);
    // Template 113: a captioned popup owned by the background.
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Style(Frame()) & (WS_POPUP | WS_CAPTION | WS_CHILD), WS_POPUP | WS_CAPTION);
    EXPECT_EQ(GetWindow(Frame(), GW_OWNER), Background());
    DestroyWindow(Background());
    g_wizard.backgroundWindow = g_wizard.wizardFrame = nullptr;
  }
}
