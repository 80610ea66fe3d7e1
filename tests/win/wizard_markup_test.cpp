// The markup in real controls: the formats read back from rich-text controls, the base colours of
// the page and the header, plain text elsewhere, which labels end up disabled, the selection a
// label drops, and link clicks that open their target through the shell.
#include <windows.h>

#include <richedit.h>

#include <gtest/gtest.h>

#include <string>

#include "common/memory.h"
#include "tests/win/scratch_folder.h"
#include "tests/win/shell_test_support.h"
#include "tests/win/wizard_controls_support.h"
#include "wizard/rich_text_markup.h"

namespace {

class WizardMarkupTest : public WizardControlsTest {
 protected:
  // The frame font, as the wizard has it: the system font the controls start with is bold.
  void SetUp() override {
    WizardControlsTest::SetUp();
    font_ = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    g_wizard.frameFont = font_;
  }
  void TearDown() override {
    WizardControlsTest::TearDown();
    DeleteObject(font_);
  }
  // A rich-text control made by the factory in the parent (a label unless flags say otherwise).
  HWND RichText(int id, uint32_t style = LabelStyle, uint32_t flags = 0, HWND parent = NULL) {
    ControlTemplate t = Control(ControlRichText, (uint16_t)id, style, 0, 0, 400, 60, flags);
    CreateControls(parent ? parent : parent_, 1, &t, ColourNotGiven, ColourNotGiven);
    return GetDlgItem(parent ? parent : parent_, id);
  }
  HFONT font_ = NULL;
};

// The format the characters start to end have in common. The event mask is held off meanwhile, so
// that a label does not drop the selection this needs.
CHARFORMATA FormatOf(HWND control, LONG start, LONG end) {
  LRESULT mask = SendMessageA(control, EM_SETEVENTMASK, 0, 0);
  CHARRANGE range = {start, end};
  SendMessageA(control, EM_EXSETSEL, 0, (LPARAM)&range);
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  SendMessageA(control, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
  SendMessageA(control, EM_SETSEL, (WPARAM)-1, 0);
  SendMessageA(control, EM_SETEVENTMASK, 0, mask);
  return format;
}

std::string TextOf(HWND control) {
  char text[512] = "";
  GetWindowTextA(control, text, sizeof text);
  return text;
}

CHARRANGE SelectionOf(HWND control) {
  CHARRANGE range = {};
  SendMessageA(control, EM_EXGETSEL, 0, (LPARAM)&range);
  return range;
}

}  // namespace

TEST_F(WizardMarkupTest, EveryTagsFormatReadsBackFromTheControl) {
  page_.pageTextColour = RGB(0, 0, 128);
  HWND control = RichText(1000);
  RenderMarkup(control,
               "<b>Hello</b> <red>a<blue>b</blue>c</red> <fontsize=12>Big</font> "
               "<i>i</i><u>u</u><s>s</s><green>g</green><white>w</white><black>k</black><link=t>L</link>");
  EXPECT_EQ(TextOf(control), "Hello abc Big iusgwkL");
  CHARRANGE selection = SelectionOf(control);
  EXPECT_EQ(selection.cpMin, selection.cpMax);  // the formatting left no selection behind

  struct Effect {
    LONG start, end;
    DWORD effect;
    bool set;
  } effects[] = {
      {0, 5, CFE_BOLD, true},      {5, 6, CFE_BOLD, false},      {14, 15, CFE_ITALIC, true},
      {15, 16, CFE_UNDERLINE, true}, {16, 17, CFE_STRIKEOUT, true}, {20, 21, CFE_LINK, true},
      {0, 20, CFE_LINK, false},    {6, 20, CFE_BOLD, false},
  };
  for (const Effect& e : effects) {
    SCOPED_TRACE(testing::Message() << e.start << "-" << e.end << " effect " << std::hex << e.effect);
    CHARFORMATA f = FormatOf(control, e.start, e.end);
    EXPECT_TRUE(f.dwMask & e.effect);  // the same over the whole range
    EXPECT_EQ((f.dwEffects & e.effect) != 0, e.set);
  }
  struct Colour {
    LONG start, end;
    COLORREF colour;
  } colours[] = {
      {0, 6, RGB(0, 0, 128)},  // the page's text colour under everything
      {6, 9, RGB(255, 0, 0)},  // the enclosing red closed last and wins over blue
      {9, 14, RGB(0, 0, 128)}, {17, 18, RGB(0, 255, 0)}, {18, 19, RGB(255, 255, 255)}, {19, 20, RGB(0, 0, 0)},
  };
  for (const Colour& c : colours) {
    SCOPED_TRACE(testing::Message() << c.start << "-" << c.end);
    CHARFORMATA f = FormatOf(control, c.start, c.end);
    EXPECT_TRUE(f.dwMask & CFM_COLOR);
    EXPECT_FALSE(f.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(f.crTextColor, c.colour);
  }
  EXPECT_EQ(FormatOf(control, 10, 13).yHeight, 240);  // 12 points in twips
  EXPECT_NE(FormatOf(control, 9, 10).yHeight, 240);
}

TEST_F(WizardMarkupTest, HeaderTextsStartInTheHeadersColour) {
  page_.headerTextColour = RGB(0, 128, 0);
  page_.pageTextColour = RGB(0, 0, 128);
  HWND header = CreateWindowExA(0, "TovikTestParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 60, parent_, NULL,
                                GetModuleHandleA(NULL), NULL);
  g_wizard.headerPane = header;
  HWND title = RichText(IdPageTitle, LabelStyle, 0, header);
  RenderMarkup(title, "Title <red>red</red>");
  EXPECT_EQ(FormatOf(title, 0, 5).crTextColor, RGB(0, 128, 0));
  EXPECT_EQ(FormatOf(title, 6, 9).crTextColor, RGB(255, 0, 0));

  // Another parent, or a page kind without a template, gives no base colour: the control's own.
  HWND other = CreateWindowExA(0, "TovikTestParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 60, parent_, NULL,
                               GetModuleHandleA(NULL), NULL);
  HWND plain = RichText(5, LabelStyle, 0, other);
  RenderMarkup(plain, "text");
  EXPECT_TRUE(FormatOf(plain, 0, 4).dwEffects & CFE_AUTOCOLOR);
  g_wizard.currentPageKind = PageLicence;
  HWND page = RichText(1001);
  RenderMarkup(page, "text");
  EXPECT_TRUE(FormatOf(page, 0, 4).dwEffects & CFE_AUTOCOLOR);
}

TEST_F(WizardMarkupTest, OtherControlsGetThePlainText) {
  const ControlTemplate templates[] = {
      Control(ControlStatic, 1, WS_CHILD | WS_VISIBLE, 0, 0, 300, 20),
      Control(ControlPushButton, 2, WS_CHILD | WS_VISIBLE, 0, 30, 300, 50),
      Control(ControlRadioButton, 3, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 60, 300, 80),
      Control(ControlCheckBox, 4, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 90, 300, 110),
  };
  Create(templates);
  for (int id = 1; id <= 4; id++) {
    RenderMarkup(Item(id), "<b>Hello</b> <link=#InstallDir#\\x.txt>world</link> a < b");
    EXPECT_EQ(TextOf(Item(id)), "Hello world a < b") << id;
    EXPECT_TRUE(IsWindowEnabled(Item(id)));
  }
  EXPECT_EQ(FindLink(Item(1), 6), nullptr);  // no links kept for them
  RenderMarkup(NULL, "<b>nothing</b>");      // no control: nothing happens
}

TEST_F(WizardMarkupTest, PureLabelsEndUpDisabledLinksAndScrollingTextsEnabled) {
  struct Case {
    const char* what;
    uint32_t style;
    const char* text;
    bool enabled;
  } cases[] = {
      {"label", LabelStyle, "<b>just a label</b>", false},
      {"label with a link", LabelStyle, "see <link=#InstallDir#\\readme.txt>Read me</link>", true},
      {"label with a link to its own text", LabelStyle, "<link=>readme.txt</link>", true},
      {"scrolling text", ScrollingStyle, "a long licence", true},
      {"scrolling text with a link", ScrollingStyle, "<link=x>x</link>", true},
      {"editable text", WS_CHILD | WS_VISIBLE | ES_MULTILINE, "typed", true},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND control = RichText(id++, c.style);
    RenderMarkup(control, c.text);
    EXPECT_EQ(IsWindowEnabled(control) != FALSE, c.enabled);
  }
  // A label rendered again with a link comes back to life.
  HWND label = RichText(id++);
  RenderMarkup(label, "plain");
  EXPECT_FALSE(IsWindowEnabled(label));
  RenderMarkup(label, "<link=x>now a link</link>");
  EXPECT_TRUE(IsWindowEnabled(label));
  EXPECT_STREQ(FindLink(label, 0), "x");
}

TEST_F(WizardMarkupTest, LabelsDropEverySelection) {
  HWND label = RichText(1, LabelStyle);
  HWND own = RichText(2, ScrollingStyle, ControlFlags::OwnBackground);
  RenderMarkup(label, "some <b>text</b>");
  RenderMarkup(own, "some <b>text</b>");
  SendMessageA(label, EM_SETSEL, 0, 4);
  SendMessageA(own, EM_SETSEL, 0, 4);
  CHARRANGE labelSelection = SelectionOf(label), ownSelection = SelectionOf(own);
  EXPECT_EQ(labelSelection.cpMin, labelSelection.cpMax);
  EXPECT_EQ(ownSelection.cpMin, 0);
  EXPECT_EQ(ownSelection.cpMax, 4);
}

// A licence longer than its control opens at its first line, with or without formats, and stays
// there when it takes the focus (a person reads it from the top).
TEST_F(WizardMarkupTest, LongTextsOpenAtTheirFirstLine) {
  std::string lines;
  for (int i = 0; i < 30; i++) lines += "line " + std::to_string(i) + "\r\n";
  const std::string texts[] = {lines, "<b>HEADING</b>\r\n" + lines + "<i>the end</i>"};
  int id = 1;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 12));
    HWND control = RichText(id++, ScrollingStyle);
    RenderMarkup(control, text.c_str());
    EXPECT_EQ(SendMessageA(control, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    CHARRANGE selection = SelectionOf(control);
    EXPECT_EQ(selection.cpMin, selection.cpMax) << "nothing selected";
    SetFocus(control);
    EXPECT_EQ(SendMessageA(control, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "after taking the focus";
  }
}

TEST_F(WizardMarkupTest, WithoutMemoryTheTextIsShownAsWritten) {
  HWND control = RichText(1);
  g_allocationsBeforeFailure = 0;
  RenderMarkup(control, "<b>Hello</b>");
  g_allocationsBeforeFailure = -1;
  EXPECT_EQ(TextOf(control), "<b>Hello</b>");
}

TEST_F(WizardMarkupTest, VersionOneControlsAreFormattedToo) {
  g_run.richEdit2Available = false;
  HWND control = RichText(1);
  ASSERT_STRCASEEQ(ClassOf(control).c_str(), "RICHEDIT");
  RenderMarkup(control, "<b>bold</b> not");
  EXPECT_EQ(TextOf(control), "bold not");
  EXPECT_TRUE(FormatOf(control, 0, 4).dwEffects & CFE_BOLD);
  EXPECT_FALSE(FormatOf(control, 4, 8).dwEffects & CFE_BOLD);
}

TEST_F(WizardMarkupTest, BeyondFiftyControlsATextKeepsNoLinks) {
  HWND controls[LinkRegistryUsable + 1];
  for (int i = 0; i <= LinkRegistryUsable; i++) {
    controls[i] = RichText(200 + i);
    RenderMarkup(controls[i], "<link=target>x</link>");
  }
  EXPECT_STREQ(FindLink(controls[LinkRegistryUsable - 1], 0), "target");
  HWND late = controls[LinkRegistryUsable];
  EXPECT_EQ(FindLink(late, 0), nullptr);
  EXPECT_EQ(TextOf(late), "x");
  EXPECT_FALSE(FormatOf(late, 0, 1).dwEffects & CFE_LINK);  // shown as plain text, not a dead link
  EXPECT_FALSE(IsWindowEnabled(late));
}

namespace {

const char kDocumentClass[] = "Software\\Classes\\TovikTests.MarkupDocument";
const char kDocumentExtension[] = "Software\\Classes\\.tvm";

// Links to .tvm documents that the shell cannot open directly end in their registered open
// command: the probe, which writes report with its command line.
class WizardLinkTest : public WizardMarkupTest {
 protected:
  void SetUp() override {
    WizardMarkupTest::SetUp();
    app_ = dir_.Path("") + "\\";
    run_.SetInstallDirectory(app_);
    probe_ = app_ + "probe.exe";
    report_ = app_ + "opened.txt";
    ASSERT_TRUE(CopyFileA(FixturePath("shell_probe.exe").c_str(), probe_.c_str(), FALSE));
    SetRegistryText(HKEY_LOCAL_MACHINE, kDocumentExtension, "", "TovikTests.MarkupDocument");
    SetRegistryText(HKEY_LOCAL_MACHINE, std::string(kDocumentClass) + "\\shell\\open\\command", "",
                    "\"" + probe_ + "\" \"" + report_ + "\" 0 %1");
  }
  void TearDown() override {
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kDocumentExtension);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kDocumentClass);
    WizardMarkupTest::TearDown();
  }

  // A real click of the left button on the character at position in the control.
  static void ClickAt(HWND control, LONG position) {
    POINTL at = {};
    SendMessageA(control, EM_POSFROMCHAR, (WPARAM)&at, position);
    LPARAM point = MAKELPARAM(at.x + 2, at.y + 3);
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(control, WM_LBUTTONUP, 0, point);
  }
  // The command line the probe was started with, once it has written it; the report goes.
  std::string OpenedCommandLine() {
    if (!WaitForFile(report_)) return "<not opened>";
    std::vector<uint8_t> bytes = ReadWholeFile(report_);
    DeleteFileA(report_.c_str());
    std::string text(bytes.begin(), bytes.end());
    size_t line = text.find('\n');
    return line == std::string::npos ? "" : text.substr(line + 1, text.find('\n', line + 1) - line - 1);
  }

  TestRun run_;
  ScratchFolder dir_{"markup_links"};
  std::string app_, probe_, report_;
};

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST_F(WizardLinkTest, ClickOpensTheExpandedTargetOrTheLinksOwnText) {
  HWND control = RichText(1000);
  std::string visible = app_ + "gone.tvm";
  std::string text = "Read <link=#InstallDir#\\absent.tvm>the notes</link> or <link=>" + visible + "</link>.";
  RenderMarkup(control, text.c_str());
  ASSERT_EQ(TextOf(control), "Read the notes or " + visible + ".");
  ASSERT_TRUE(IsWindowEnabled(control));

  // The macro expanded; the shell cannot open a missing file, so the target's own extension
  // finds the program.
  ClickAt(control, 6);
  std::string opened = OpenedCommandLine();
  EXPECT_TRUE(EndsWith(opened, " " + app_ + "absent.tvm")) << opened;
  // A link without a target of its own opens its visible text.
  ClickAt(control, 19);
  opened = OpenedCommandLine();
  EXPECT_TRUE(EndsWith(opened, " " + visible)) << opened;
}
