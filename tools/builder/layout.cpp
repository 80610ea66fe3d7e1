// The default layout and the layout encoder.
#include <cstring>

#include "tools/builder/builder.h"

namespace {

// Window styles, as the system headers define them (the builder runs without them).
constexpr uint32_t Child = 0x40000000, Visible = 0x10000000, TabStop = 0x00010000, Group = 0x00020000,
                   VScroll = 0x00200000;
// Edit styles. The same bits mean something else on a button: GroupBox contains the bit of
// Multiline, so the two sets must not be mixed in one control.
constexpr uint32_t Multiline = 0x4, AutoVScroll = 0x40, AutoHScroll = 0x80, ReadOnly = 0x800;
constexpr uint32_t PushButton = 0x0, DefPushButton = 0x1, AutoCheckBox = 0x3, GroupBox = 0x7,
                   AutoRadioButton = 0x9;
// Extended styles belong in exStyle. StaticEdge has the same number as Group, so putting it in
// style would compile and mean something else.
constexpr uint32_t NoParentNotify = 0x4, Transparent = 0x20, ClientEdge = 0x200, StaticEdge = 0x20000;

constexpr uint32_t White = 0xFFFFFF;

// There is no TabStop here, so Tab passes over labels.
constexpr uint32_t LabelStyle = Child | Visible | Multiline | ReadOnly;
constexpr uint32_t ScrollingStyle = LabelStyle | VScroll | TabStop | AutoVScroll;

// The initialiser fills fields by position, so it must keep the order in which ControlTemplate
// declares them. right and bottom are edges, not sizes: 237 to 312 makes a button 75 wide.
ControlTemplate Control(uint16_t kind, uint16_t id, uint32_t style, uint32_t exStyle, uint32_t flags,
                        int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ControlTemplate control = {kind, id, style, exStyle, flags, left, top, right, bottom};
  return control;
}

// A label-like rich-text control.
ControlTemplate Label(uint16_t id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Control(ControlRichText, id, LabelStyle, NoParentNotify, 0, left, top, right, bottom);
}

// A scrolling rich-text box on the edit colour that takes the focus.
ControlTemplate ScrollingText(uint16_t id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Control(ControlRichText, id, ScrollingStyle, NoParentNotify | ClientEdge,
                 ControlFlags::OwnBackground, left, top, right, bottom);
}

// kind and buttonStyle are passed separately and have to agree, as ControlRadioButton does with
// AutoRadioButton. TabStop is always set; the group box, which has none, goes through Control
// instead.
ControlTemplate Button(uint16_t kind, uint16_t id, uint32_t buttonStyle, int32_t left, int32_t top,
                       int32_t right, int32_t bottom) {
  return Control(kind, id, Child | Visible | TabStop | buttonStyle, NoParentNotify, 0, left, top, right,
                 bottom);
}

// The starting point for the template of each page below. Image numbers stay 0, and the control
// counts and offsets are left for EncodeLayout.
PageTemplate HeaderPage() {
  PageTemplate page = {};
  page.pageFlags = 0x0B20;
  page.pageColour = White;
  page.pageTextColour = 0;
  page.editColour = ColourNotGiven;
  page.sideWidth = 0;
  page.sideColour = ColourNotGiven;
  page.headerHeight = 60;
  page.headerColour = White;
  page.headerTextColour = 0;
  return page;
}

// The header pane of every page but the welcome page: the page's texts 0 and 1.
std::vector<ControlTemplate> HeaderControls() {
  return {Label(IdPageTitle, 16, 8, 470, 28), Label(IdPageSubtitle, 28, 30, 470, 56)};
}

}  // namespace

LayoutPlan DefaultLayout() {
  LayoutPlan layout;
  LayoutRecord& fixed = layout.fixed;
  fixed.flags = LayoutFlags::FullScreen | LayoutFlags::StretchImage;
  fixed.backColour = 0x804000;
  fixed.backColourEnd = 0x000000;
  fixed.frameWidth = 490;
  // The 300-pixel page window and the 48-pixel bar add up to this height, so a change to one
  // affects the others.
  fixed.frameHeight = 348;
  fixed.frameFlags = FrameFlags::BarSeparator | FrameFlags::ThemedControls;
  // In a Windows font record a negative height asks for the character height, not the cell height.
  fixed.frameFont.height = -11;
  fixed.frameFont.weight = 400;
  fixed.frameFont.charSet = 1;
  fixed.frameFont.pitchAndFamily = 0x22;
  memcpy(fixed.frameFont.faceName, "Arial", 6);
  fixed.barColour = ColourNotGiven;
  fixed.barHeight = 48;

  // Left to right, which is also the order Tab takes.
  layout.bar = {
      Button(ControlPushButton, IdBack, PushButton, 237, 13, 312, 36),
      Button(ControlPushButton, IdNext, DefPushButton, 321, 13, 396, 36),
      Button(ControlPushButton, IdCancel, PushButton, 405, 13, 480, 36),
  };

  // The page window is 490 wide; 300 high without a header (the welcome page, beside its
  // 139-pixel side pane), 240 below the 60-pixel header.
  PagePlan& welcome = layout.pages[PageWelcome];
  welcome.present = true;
  welcome.fixed = HeaderPage();
  // The changes for this page must follow the HeaderPage assignment, which replaces the whole
  // template.
  welcome.fixed.pageFlags = 0x0F20;
  welcome.fixed.sideWidth = 139;
  welcome.fixed.sideColour = White;
  welcome.fixed.sideImage = 1;
  welcome.fixed.headerHeight = 0;
  // Beside the side pane 490 - 139 = 351 pixels remain, so edges at 12 and 339 leave 12 on both
  // sides.
  welcome.body = {Label(IdText0, 12, 12, 339, 56), Label(IdText1, 12, 64, 339, 150),
                  Label(IdText2, 12, 158, 339, 230), Label(IdText3, 12, 238, 339, 290)};

  PagePlan& information = layout.pages[PageInformation];
  information.present = true;
  information.fixed = HeaderPage();
  information.body = {ScrollingText(IdText0, 16, 8, 474, 232)};
  information.header = HeaderControls();

  PagePlan& licence = layout.pages[PageLicence];
  licence.present = true;
  licence.fixed = HeaderPage();
  // Only the first radio button carries Group. It opens a group that holds both, so choosing one
  // clears the other; Group on the second would split the pair.
  licence.body = {
      ScrollingText(IdText0, 16, 8, 474, 166),
      Label(IdText1, 16, 172, 474, 190),
      Button(ControlRadioButton, IdLicenceAgree, AutoRadioButton | Group, 16, 194, 474, 212),
      Button(ControlRadioButton, IdLicenceDisagree, AutoRadioButton, 16, 214, 474, 232),
  };
  licence.header = HeaderControls();

  PagePlan& directory = layout.pages[PageDirectory];
  directory.present = true;
  directory.fixed = HeaderPage();
  directory.body = {
      Label(IdText0, 16, 8, 474, 44),
      Label(IdText1, 16, 48, 474, 84),
      Control(ControlEdit, IdDirectoryEdit, Child | Visible | TabStop | AutoHScroll,
              NoParentNotify | ClientEdge, 0, 16, 92, 420, 114),
      Button(ControlPushButton, IdBrowse, PushButton, 428, 91, 474, 115),
      Label(IdText2, 16, 122, 474, 146),
      Label(IdText3, 16, 148, 474, 172),
      Label(IdSpaceNeededLabel, 16, 184, 200, 202),
      Label(IdSpaceNeeded, 204, 184, 474, 202),
      Label(IdSpaceAvailableLabel, 16, 206, 200, 224),
      Label(IdSpaceAvailable, 204, 206, 474, 224),
  };
  directory.header = HeaderControls();

  PagePlan& confirmation = layout.pages[PageConfirmation];
  confirmation.present = true;
  confirmation.fixed = HeaderPage();
  confirmation.body = {Label(IdText0, 16, 8, 474, 56), Label(IdText1, 16, 60, 474, 150),
                       Label(IdText2, 16, 154, 474, 190), Label(IdText3, 16, 194, 474, 230)};
  confirmation.header = HeaderControls();

  PagePlan& progress = layout.pages[PageProgress];
  progress.present = true;
  progress.fixed = HeaderPage();
  // The texts do not follow the order of their ids: IdText1 heads the page, and IdText0 sits
  // inside the group box, to the left of IdCurrentFile.
  progress.body = {
      Label(IdText1, 16, 8, 474, 40),
      Control(ControlGroupBox, IdProgressGroup, Child | Visible | GroupBox, NoParentNotify | Transparent, 0,
              16, 46, 474, 150),
      Label(IdText0, 28, 68, 90, 86),
      Label(IdCurrentFile, 94, 68, 462, 86),
      Control(ControlProgressBar, IdProgressBar, Child | Visible, NoParentNotify | StaticEdge, 0, 28, 96, 462,
              116),
      Label(IdPercentage, 28, 122, 462, 140),
      Label(IdText2, 16, 158, 474, 192),
      Label(IdText3, 16, 196, 474, 230),
  };
  progress.header = HeaderControls();

  PagePlan& end = layout.pages[PageEnd];
  end.present = true;
  end.fixed = HeaderPage();
  // The six rows have to stay within the 240 pixels below the header; the last one ends at 232.
  end.body = {
      Label(IdText0, 16, 8, 474, 60),
      Label(IdText1, 16, 64, 474, 100),
      Label(IdText2, 16, 104, 474, 140),
      Button(ControlPushButton, IdViewButton, PushButton, 16, 148, 216, 172),
      Button(ControlCheckBox, IdRunCheckBox, AutoCheckBox, 16, 180, 474, 198),
      Label(IdText3, 16, 204, 474, 232),
  };
  end.header = HeaderControls();
  return layout;
}

// Writes the fixed record, the bar controls, then each present page as template, body controls and
// header controls. Bar and page offsets count from the start of the record, control offsets from
// the page's template. Counts and offsets go into copies, so the plan stays unchanged.
Bytes EncodeLayout(const LayoutPlan& layout) {
  LayoutRecord fixed = layout.fixed;
  // Holds the place of the fixed record, whose offsets are known only once the rest is appended.
  Bytes out(sizeof(LayoutRecord));
  fixed.barControlCount = (uint32_t)layout.bar.size();
  fixed.barControlOffset = layout.bar.empty() ? 0 : (uint32_t)out.size();
  for (const ControlTemplate& control : layout.bar) AppendBytes(&out, &control, sizeof control);
  for (int kind = 0; kind < PageKindCount; ++kind) {
    const PagePlan& page = layout.pages[kind];
    // 0 marks an absent page, which PrintLayout shows as none.
    fixed.pageTemplateOffsets[kind] = 0;
    if (!page.present) continue;
    uint32_t start = (uint32_t)out.size();
    fixed.pageTemplateOffsets[kind] = start;
    PageTemplate pageFixed = page.fixed;
    pageFixed.bodyControlCount = (uint16_t)page.body.size();
    pageFixed.headerControlCount = (uint16_t)page.header.size();
    pageFixed.bodyControlOffset = page.body.empty() ? 0 : (uint32_t)sizeof(PageTemplate);
    // Header controls come after the body: with one body control, as on the information page, they
    // start one ControlTemplate past the page template. The appends below must keep this order.
    pageFixed.headerControlOffset =
        page.header.empty() ? 0
                            : (uint32_t)(sizeof(PageTemplate) + page.body.size() * sizeof(ControlTemplate));
    AppendBytes(&out, &pageFixed, sizeof pageFixed);
    for (const ControlTemplate& control : page.body) AppendBytes(&out, &control, sizeof control);
    for (const ControlTemplate& control : page.header) AppendBytes(&out, &control, sizeof control);
  }
  // Done last, when the offsets are complete and no further append can move the bytes.
  memcpy(out.data(), &fixed, sizeof fixed);
  return out;
}
