// The wizard in this process: a layout with a button bar and page templates, the texts of every
// page, the background window and the wizard frame, and a script that a timer plays while
// RunWizard pumps its messages. Questions go to the engine tests' scripted answerer.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "state/wizard_hooks.h"
#include "tests/win/engine_test_support.h"
#include "wizard/background_window.h"
#include "wizard/page_manager.h"

namespace wizardtest {

using enginetest::Bytes;

// The size of the panes of one page kind.
struct PageShape {
  int kind;
  int headerHeight = 0;
  int sideWidth = 0;
  bool richHeader = false;  // title and subtitle are rich-text controls
  std::vector<ControlTemplate> moreBody = {};  // after the body text 1000 (see BodyControl)
};

// A control template of a page body: visible, in pixels of the page window.
inline ControlTemplate BodyControl(uint16_t kind, uint16_t id, uint32_t style, int left, int top, int right,
                                  int bottom) {
  ControlTemplate c = {};
  c.kind = kind;
  c.id = id;
  c.style = WS_CHILD | WS_VISIBLE | style;
  c.left = left;
  c.top = top;
  c.right = right;
  c.bottom = bottom;
  return c;
}

const int FrameWidth = 490;
const int FrameHeight = 348;
const int BarHeight = 48;

// One step of a script: runs once a page is up and no result is pending; gets the page's kind.
typedef std::function<void(int kind)> Step;

class WizardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    package_.reset(new enginetest::EnginePackage("wizard_pages"));
    savedHooks_ = g_wizardHooks;
    SetWizardHooks();
    for (int kind = 0; kind < TextSectionCount; kind++) {  // the closing page has no section
      if (kind == SectionMessages || kind == SectionButtons) continue;
      package_->SetText(kind, 0, "Title " + std::to_string(kind));
      package_->SetText(kind, 1, "Subtitle " + std::to_string(kind));
      package_->SetText(kind, 2, "Text " + std::to_string(kind));
    }
    package_->SetText(SectionMessages, 14, "Leave?");
    package_->SetText(SectionMessages, 15, "Left.");
    package_->SetText(SectionButtons, 0, "< &Back");
    package_->SetText(SectionButtons, 1, "&Next >");
    package_->SetText(SectionButtons, 2, "E&xit");
    g_run.instance = GetModuleHandleA(NULL);
    g_run.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_run.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    static HMODULE richEdit = LoadLibraryA("riched20.dll");
    g_run.richEdit2Available = richEdit != NULL;
    // Registered here unless another fixture keeps it registered; what is registered here goes
    // again at the end, so that every fixture finds the class as it expects.
    WNDCLASSA existing;
    registeredHere_ = RegisterBackgroundClass() != 0;
    ASSERT_TRUE(registeredHere_ || GetClassInfoA((HINSTANCE)g_run.instance, BackgroundClassName, &existing));
  }

  void TearDown() override {
    if (timer_) KillTimer(NULL, timer_);
    if (g_wizard.backgroundWindow) DestroyWindow((HWND)g_wizard.backgroundWindow);
    MSG message;  // what is left, the quit message of the background window included
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    }
    current_ = nullptr;
    if (registeredHere_) UnregisterClassA(BackgroundClassName, (HINSTANCE)g_run.instance);
    g_wizardHooks = savedHooks_;
    // The directory checks and the actions leave the current directory in the test's folder,
    // which could then not be removed.
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    SetCurrentDirectoryA(windows);
    package_.reset();
  }

  // Makes the package current (entries for a run, if any) with the sequence and the shapes of
  // the pages that have templates, then creates the background window and the wizard frame.
  void Start(const std::vector<int>& sequence, const std::vector<PageShape>& pages,
             const std::vector<enginetest::EntryFields>& entries = {}, uint32_t layoutFlags = 0) {
    package_->Build(entries);
    SettingsRecord* settings = g_package.languages[0].settings;
    memset(settings->pageSequence, PageSequenceEnd, sizeof settings->pageSequence);
    for (size_t i = 0; i < sequence.size(); i++) settings->pageSequence[i] = (uint8_t)sequence[i];
    BuildLayout(pages, layoutFlags);
    ASSERT_EQ(CreateBackgroundWindow(), 1);
  }

  SettingsRecord* Settings() { return g_package.languages[0].settings; }

  // Plays steps while the wizard runs (or what stands in for RunWizard): each step once a page is up, in order. A script that gets
  // stuck is ended by quit messages, which cancel the pages one by one.
  void Run(std::vector<Step> steps, const std::function<void()>& wizard = RunWizard) {
    steps_ = std::move(steps);
    next_ = 0;
    ticks_ = 0;
    current_ = this;
    timer_ = SetTimer(NULL, 0, 10, Tick);
    wizard();
    KillTimer(NULL, timer_);
    timer_ = 0;
    EXPECT_EQ(next_, steps_.size()) << "steps left when the wizard ended";
  }

  HWND Bar() { return (HWND)g_wizard.buttonBar; }
  HWND Frame() { return (HWND)g_wizard.wizardFrame; }
  HWND Page() { return (HWND)g_wizard.pageWindow; }
  HWND Button(int id) { return GetDlgItem(Bar(), id); }
  void Click(int id) { SendMessageA(Button(id), BM_CLICK, 0, 0); }
  static std::string TextOf(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
  }
  // The window's rectangle in the wizard frame's client coordinates.
  RECT PlaceOf(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(NULL, Frame(), (POINT*)&rect, 2);
    return rect;
  }
  std::vector<std::string> Questions() {
    std::vector<std::string> texts;
    for (const auto& q : package_->questions) texts.push_back(q.text);
    return texts;
  }

  std::unique_ptr<enginetest::EnginePackage> package_;
  std::vector<int> shown_;  // the kind of every page window that came up, in order

 private:
  static void Append(Bytes& out, const void* data, size_t size) {
    out.insert(out.end(), (const uint8_t*)data, (const uint8_t*)data + size);
  }
  static ControlTemplate Control(uint16_t kind, uint16_t id, uint32_t style, int left, int top, int right,
                                 int bottom) {
    return BodyControl(kind, id, style, left, top, right, bottom);
  }

  // Bar: Next, Cancel and Back as the sample places them. Every page: the header's title and
  // subtitle, and one body text (1000).
  void BuildLayout(const std::vector<PageShape>& pages, uint32_t flags) {
    layout_.assign(sizeof(LayoutRecord), 0);
    LayoutRecord record = {};
    record.flags = flags;
    record.frameWidth = FrameWidth;
    record.frameHeight = FrameHeight;
    record.frameFont.height = -11;
    record.frameFont.weight = 400;
    strcpy(record.frameFont.faceName, "Arial");
    record.barColour = ColourNotGiven;
    record.barHeight = BarHeight;
    record.barControlCount = 3;
    record.barControlOffset = (uint32_t)layout_.size();
    ControlTemplate bar[3] = {
        Control(ControlPushButton, IdNext, WS_TABSTOP | BS_DEFPUSHBUTTON, 321, 13, 396, 36),
        Control(ControlPushButton, IdCancel, WS_TABSTOP, 405, 13, 480, 36),
        Control(ControlPushButton, IdBack, WS_TABSTOP, 237, 13, 312, 36),
    };
    Append(layout_, bar, sizeof bar);
    for (const PageShape& shape : pages) {
      record.pageTemplateOffsets[shape.kind] = (uint32_t)layout_.size();
      PageTemplate page = {};
      page.pageColour = page.pageTextColour = page.editColour = ColourNotGiven;
      page.sideColour = page.headerColour = page.headerTextColour = ColourNotGiven;
      page.headerHeight = shape.headerHeight;
      page.sideWidth = shape.sideWidth;
      page.headerControlCount = 2;
      page.headerControlOffset = sizeof page;
      page.bodyControlCount = 1 + (uint32_t)shape.moreBody.size();
      page.bodyControlOffset = sizeof page + 2 * sizeof(ControlTemplate);
      ControlTemplate controls[3] = {
          Control(shape.richHeader ? ControlRichText : ControlStatic, IdPageTitle, 0, 10, 5, 300, 25),
          Control(shape.richHeader ? ControlRichText : ControlStatic, IdPageSubtitle, 0, 10, 30, 300, 50),
          Control(ControlStatic, IdText0, 0, 10, 10, 300, 60),
      };
      Append(layout_, &page, sizeof page);
      Append(layout_, controls, sizeof controls);
      if (!shape.moreBody.empty()) Append(layout_, shape.moreBody.data(), shape.moreBody.size() * sizeof(ControlTemplate));
    }
    memcpy(layout_.data(), &record, sizeof record);
    g_package.layout = (LayoutRecord*)layout_.data();
    g_package.layoutSize = (uint32_t)layout_.size();
    for (int kind = 0; kind < PageClosing; kind++) {
      uint32_t offset = record.pageTemplateOffsets[kind];
      g_package.pageTemplates[kind] = offset ? (const PageTemplate*)(layout_.data() + offset) : nullptr;
    }
    g_package.pageTemplates[PageClosing] = ClosingPageTemplate();
  }

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    WizardFixture* self = current_;
    if (!self) return;
    if (++self->ticks_ > 1000) {  // stuck: cancel whatever shows
      PostQuitMessage(0);
      return;
    }
    HWND page = (HWND)g_wizard.pageWindow;
    // Between pages, and while a run installs, there is nothing to act on.
    if (!page || g_wizard.wizardResult != ResultNone || g_engine.runFlag) return;
    if (page != self->lastPage_) {
      self->lastPage_ = page;
      self->shown_.push_back(g_wizard.currentPageKind);
    }
    if (self->next_ < self->steps_.size()) self->steps_[self->next_++](g_wizard.currentPageKind);
  }

  static inline WizardFixture* current_ = nullptr;
  WizardHooks savedHooks_;
  bool registeredHere_ = false;
  Bytes layout_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  int ticks_ = 0;
  UINT_PTR timer_ = 0;
  HWND lastPage_ = NULL;
};

}  // namespace wizardtest
