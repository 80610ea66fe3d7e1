// The dialogs outside the page flow: the restart dialog shown modally from its template and
// ended by keys, the close box and its buttons; the folder browser's callback on real item lists
// and the real browser opened and closed; the section-7 messages filled with a file name.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/seams.h"
#include "engine/run_report.h"
#include "resources/resource_ids.h"
#include "tests/win/engine_test_support.h"
#include "tests/win/wizard_dialogs_support.h"
#include "wizard/folder_browser.h"
#include "wizard/restart_dialog.h"

using dialogtest::OwnerWindow;
using dialogtest::PressKey;
using dialogtest::TextOf;
using dialogtest::WhenDialogShows;
using enginetest::EnginePackage;

namespace {

int ShowRestartDialog(HWND owner) {
  return (int)g_seams.modalDialog(TemplateRestartDialog, owner, (void*)RestartDialogProc);
}

struct EndCase {
  const char* name;
  void (*end)(HWND dialog);
  int result;
};

const EndCase kEndCases[] = {
    {"Enter", [](HWND d) { PressKey(d, VK_RETURN); }, RestartButtonRestart},
    {"Escape", [](HWND d) { PressKey(d, VK_ESCAPE); }, RestartButtonExit},
    {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, RestartButtonExit},
    {"Restart button", [](HWND d) { SendDlgItemMessageA(d, RestartButtonRestart, BM_CLICK, 0, 0); },
     RestartButtonRestart},
    {"Exit button", [](HWND d) { SendDlgItemMessageA(d, RestartButtonExit, BM_CLICK, 0, 0); }, RestartButtonExit},
};

}  // namespace

TEST(WizardRestartDialog, ShowsItsTextsInOneFont) {
  EnginePackage package("restart_texts");
  package.SetText(SectionMessages, 0, "Demo Setup");
  package.SetText(SectionButtons, 2, "E&xit");
  package.SetText(SectionButtons, 6, "&Restart");
  package.SetText(PageEnd, 8, "<b>You need to restart</b> Windows. Click <link=x>'Restart'</link> now.");
  package.Build({});
  OwnerWindow owner;
  HFONT frameFont = CreateFontA(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");

  // With the wizard frame's font, then (no frame) with the template's own.
  for (HFONT wizardFont : {frameFont, (HFONT)NULL}) {
    g_wizard.frameFont = wizardFont;
    std::string caption, restart, exit, question;
    HFONT expected = NULL;
    bool oneFont = false;
    WhenDialogShows show(owner.Handle(), [&](HWND dialog) {
      caption = TextOf(dialog);
      restart = TextOf(GetDlgItem(dialog, RestartButtonRestart));
      exit = TextOf(GetDlgItem(dialog, RestartButtonExit));
      question = TextOf(GetDlgItem(dialog, RestartText));
      expected = wizardFont ? wizardFont : (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0);
      oneFont = expected != NULL;
      for (int id : {RestartButtonRestart, RestartButtonExit, RestartText})
        oneFont = oneFont && (HFONT)SendDlgItemMessageA(dialog, id, WM_GETFONT, 0, 0) == expected;
      PressKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(ShowRestartDialog(owner.Handle()), RestartButtonExit);
    ASSERT_TRUE(WhenDialogShows::Dialog());
    EXPECT_EQ(caption, "Demo Setup");
    EXPECT_EQ(restart, "&Restart");
    EXPECT_EQ(exit, "E&xit");
    EXPECT_EQ(question, "You need to restart Windows. Click 'Restart' now.");  // a static control: tags gone
    EXPECT_TRUE(oneFont) << (wizardFont ? "frame font" : "own font");
  }
  DeleteObject(frameFont);
}

TEST(WizardRestartDialog, EachWayOfLeavingGivesItsResult) {
  for (bool withTexts : {true, false}) {
    EnginePackage package("restart_ends");
    if (withTexts) {
      package.SetText(SectionButtons, 6, "&Restart");
      package.SetText(PageEnd, 8, "Restart?");
    }
    package.Build({});
    OwnerWindow owner;
    for (const EndCase& c : kEndCases) {
      WhenDialogShows show(owner.Handle(), c.end);
      EXPECT_EQ(ShowRestartDialog(owner.Handle()), c.result) << c.name << (withTexts ? "" : ", without texts");
      EXPECT_TRUE(WhenDialogShows::Dialog()) << c.name;
    }
  }
}

// --- FormatMessageText -------------------------------------------------------------------------

TEST(WizardMessageText, FillsOnlyTheFileNameWhateverTheTextHolds) {
  EnginePackage package("message_text");
  std::string longText(1100, 'x');
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {"The file %s cannot be written.", "The file C:\\app\\a.dll cannot be written."},
      {"No file here: 100% done, %d of %x.", "No file here: 100% done, %d of %x."},  // copied unchanged
      {"%s%s%n%x", "C:\\app\\a.dll%n"},  // one argument, whatever the text asks for
      {"%d then %s", "C:\\app\\a.dll then "},
      {"", ""},
  };
  int n = 40;
  for (const Case& c : cases) package.SetText(SectionMessages, n++, c.text);
  package.SetText(SectionMessages, n, longText + "%s");
  package.Build({});
  lstrcpyA(g_run.errorFileName, "C:\\app\\a.dll");

  char message[1024];
  n = 40;
  for (const Case& c : cases) {
    memset(message, '#', sizeof message);
    FormatMessageText(message, sizeof message, n++);
    EXPECT_EQ(std::string(message), c.expected) << c.text;
  }
  FormatMessageText(message, sizeof message, n);
  EXPECT_EQ(std::string(message), longText.substr(0, 1023));
  FormatMessageText(message, sizeof message, 999);  // no such text
  EXPECT_EQ(std::string(message), "");
}

TEST(WizardMessageText, TheLogGetsTheSameMessageOnOneLine) {
  EnginePackage package("message_log");
  package.SetText(SectionMessages, 20, "Cannot write\r\n%s.");
  package.SetText(SectionMessages, 21, "Broken\r\n100%s");
  package.Build({});
  lstrcpyA(g_run.errorFileName, "b.txt");
  char message[1024];
  FormatResultMessage(message, sizeof message, (RunResult)20);  // a code without a name of its own
  EXPECT_STREQ(message, "Cannot write  b.txt.");
  FormatMessageText(message, sizeof message, 20);
  EXPECT_STREQ(message, "Cannot write\r\nb.txt.");
}

// --- Folder browser ----------------------------------------------------------------------------

namespace {

// What the callback asked of the browser window.
struct BrowserRequests {
  std::vector<int> enableOk;  // lParam of each BFFM_ENABLEOK
  std::vector<std::string> selections;
  static inline BrowserRequests* current = nullptr;
};

LRESULT CALLBACK RecordingBrowserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  BrowserRequests* r = BrowserRequests::current;
  if (r && message == BFFM_ENABLEOK) r->enableOk.push_back((int)lParam);
  if (r && message == BFFM_SETSELECTIONA) {
    EXPECT_TRUE(wParam) << "the selection is given as a path";
    r->selections.push_back((const char*)lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class FolderBrowserTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    OleInitialize(NULL);
    WNDCLASSA recorder = {};
    recorder.lpfnWndProc = RecordingBrowserProc;
    recorder.hInstance = GetModuleHandleA(NULL);
    recorder.lpszClassName = "TovikBrowserRecorder";
    RegisterClassA(&recorder);
  }
  void SetUp() override {
    window_ = CreateWindowExA(0, "TovikBrowserRecorder", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                              GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(window_);
    BrowserRequests::current = &requests_;
  }
  void TearDown() override {
    BrowserRequests::current = nullptr;
    DestroyWindow(window_);
  }
  // BrowseCallback as the browser calls it, with what the callback asked recorded afresh.
  int Call(UINT message, LPARAM lParam, const char* data) {
    requests_ = BrowserRequests();
    return BrowseCallback(window_, message, lParam, (LPARAM)data);
  }
  static LPITEMIDLIST SpecialFolder(int csidl) {
    LPITEMIDLIST item = NULL;
    EXPECT_EQ(SHGetSpecialFolderLocation(NULL, csidl, &item), S_OK) << csidl;
    return item;
  }

  ScratchFolder folder_{"browser"};
  BrowserRequests requests_;
  HWND window_ = NULL;
};

}  // namespace

TEST_F(FolderBrowserTest, StartingFolderIsPreselectedOnlyWhenItExists) {
  std::string existing = folder_.Path("");
  std::string file = folder_.Path("file.txt");
  enginetest::WriteFileBytes(file, {});
  char before[MAX_PATH], after[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, before);

  EXPECT_EQ(Call(BFFM_INITIALIZED, 0, existing.c_str()), 0);
  EXPECT_EQ(requests_.selections, std::vector<std::string>{existing});
  EXPECT_EQ(requests_.enableOk, std::vector<int>{TRUE});
  GetCurrentDirectoryA(MAX_PATH, after);
  EXPECT_STREQ(after, before) << "the test of the folder leaves the current directory alone";

  for (std::string start : {std::string(), folder_.Path("missing"), file}) {
    Call(BFFM_INITIALIZED, 0, start.c_str());
    EXPECT_TRUE(requests_.selections.empty()) << start;
    EXPECT_EQ(requests_.enableOk, std::vector<int>{FALSE}) << start;
  }
  Call(BFFM_INITIALIZED, 0, nullptr);  // no buffer: nothing asked
  EXPECT_TRUE(requests_.enableOk.empty() && requests_.selections.empty());
}

TEST_F(FolderBrowserTest, OkOnlyForItemsWithAFileSystemPath) {
  char buffer[PathCapacity] = "C:\\";
  struct Case {
    int csidl;
    int enabled;
  } cases[] = {{CSIDL_WINDOWS, TRUE}, {CSIDL_PROGRAM_FILES, TRUE}, {CSIDL_CONTROLS, FALSE},
               {CSIDL_DRIVES, FALSE}};
  for (const Case& c : cases) {
    LPITEMIDLIST item = SpecialFolder(c.csidl);
    ASSERT_TRUE(item);
    EXPECT_EQ(Call(BFFM_SELCHANGED, (LPARAM)item, buffer), 0);
    EXPECT_EQ(requests_.enableOk, std::vector<int>{c.enabled}) << "folder " << c.csidl;
    Call(BFFM_SELCHANGED, (LPARAM)item, nullptr);
    EXPECT_TRUE(requests_.enableOk.empty());
    CoTaskMemFree(item);
  }
  EXPECT_STREQ(buffer, "C:\\");
}

// The real browser under its modal loop: what the callback did shows on its OK button, and the
// path it gives back is the preselected folder. The starting folders are those of the prefix:
// Wine's tree now and then fails to expand to a folder made just before (the browser then stands
// on the desktop), which a test must not depend on.
TEST_F(FolderBrowserTest, RealBrowserTakesThePreselectedFolderAndCancelKeepsTheBuffer) {
  OwnerWindow owner;
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string start = system, missing = start + "\\tovik_missing";
  enum { Unchecked, Enabled, Disabled };
  struct Case {
    std::string start;
    int button;  // IDOK or IDCANCEL
    int ok;      // the OK button once the browser shows
    int result;
    std::string after;
  } cases[] = {
      {start, IDOK, Enabled, 1, start},
      {"C:\\windows", IDOK, Enabled, 1, "C:\\windows"},
      {start, IDCANCEL, Enabled, 0, start},
      // The tree then stands on the desktop, whose folder has a path: OK is the browser's to set.
      {missing, IDCANCEL, Unchecked, 0, missing},
  };
  for (const Case& c : cases) {
    char buffer[PathCapacity];
    lstrcpyA(buffer, c.start.c_str());
    int ok = Unchecked;
    WhenDialogShows show(owner.Handle(), [&](HWND browser) {
      ok = IsWindowEnabled(GetDlgItem(browser, IDOK)) ? Enabled : Disabled;
      PostMessageA(browser, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), (LPARAM)GetDlgItem(browser, c.button));
    });
    EXPECT_EQ(BrowseForFolder(owner.Handle(), buffer), c.result) << c.start << " " << c.button;
    ASSERT_TRUE(WhenDialogShows::Dialog()) << "the browser did not show";
    if (c.ok != Unchecked) {
      EXPECT_EQ(ok, c.ok) << c.start;
    }
    EXPECT_TRUE(lstrcmpiA(buffer, c.after.c_str()) == 0) << buffer << " from " << c.start;
  }
}
