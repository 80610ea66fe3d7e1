// The markup parser: plain text, runs and link table of the package's tag language, and the link
// registry that keeps the tables of the controls on screen.
#include "wizard/markup_parser.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "common/memory.h"
#include "wizard/link_registry.h"

namespace {

const char* const kTagNames[MarkupTagCount] = {"b",     "i",     "u",   "s",     "link", "size",
                                               "black", "white", "red", "green", "blue"};

// "b 0-5" per run; a size run also names its size ("size14 0-2"), in the order of the list.
std::string DescribeRuns(const Markup& m) {
  std::string out;
  for (int i = 0; i < m.runCount; i++) {
    const MarkupRun& r = m.runs[i];
    if (!out.empty()) out += ", ";
    out += kTagNames[r.tag];
    if (r.tag == TagFontSize) out += std::to_string(r.size);
    out += " " + std::to_string(r.start) + "-" + std::to_string(r.end);
  }
  return out;
}

// "key=target" per record, walked as a reader of the table does: 4-byte key, text, fill to 4.
std::string DescribeLinks(const uint8_t* table, int* count) {
  std::string out;
  *count = 0;
  size_t at = 0;
  for (;;) {
    int32_t key;
    memcpy(&key, table + at, sizeof key);
    if (key == LinkTableEnd) return out;
    const char* target = (const char*)table + at + 4;
    if (!out.empty()) out += ", ";
    out += std::to_string(key) + "=" + target;
    ++*count;
    at = (at + 4 + strlen(target) + 1 + 3) & ~(size_t)3;
  }
}

}  // namespace

TEST(MarkupParser, PlainTextRunsAndLinks) {
  struct Case {
    const char* text;
    const char* plain;
    const char* runs;
    const char* links;
  } cases[] = {
      {"", "", "", ""},
      {"no tags at all", "no tags at all", "", ""},
      {"<b>Hello</b> world", "Hello world", "b 0-5", ""},
      {"<B>x</B>", "x", "b 0-1", ""},  // tags ignore case
      {"<b>Hello", "Hello", "b 0-5", ""},  // left open: to the end of the text
      {"</b>x", "</b>x", "", ""},  // a closing tag with nothing open is text
      {"<b >x", "<b >x", "", ""},
      {"a < b", "a < b", "", ""},
      {"<", "<", "", ""},
      {"<unknown>x</unknown>", "<unknown>x</unknown>", "", ""},
      {"<i>a</i><u>b</u><s>c</s>", "abc", "i 0-1, u 1-2, s 2-3", ""},
      {"<fontsize=12>Big</font>", "Big", "size12 0-3", ""},
      {"<fontsize=1x2>Big</font>", "Big", "size12 0-3", ""},
      {"<fontsize=>Big</font>", "Big", "size0 0-3", ""},
      {"<fontsize=14>A<fontsize=8>B</font>", "AB", "size8 0-2", ""},  // the first start stays
      {"<fontsize=99999999999999>x</font>", "x", "size107374182 0-1", ""},  // twips stay in range
      {"<red>a<blue>b</blue>c</red>", "abc", "blue 1-2, red 0-3", ""},
      {"<black>a</black><white>b</white><green>c</green>", "abc", "black 0-1, white 1-2, green 2-3", ""},
      {"<b>a<b>b</b>c</b>", "abc</b>", "b 0-2", ""},  // the second opening keeps the first start
      {"<b><i>x", "x", "b 0-1, i 0-1", ""},
      {"<link=#InstallDir#readme.txt>Read me</link>", "Read me", "link 0-7", "0=#InstallDir#readme.txt"},
      {"<link=>Read me</link>", "Read me", "link 0-7", ""},  // a link without a table record
      {"See <link=a>one</link> and <link=bcdef>two</link>.", "See one and two.", "link 4-7, link 12-15",
       "4=a, 12=bcdef"},
      {"<link=a<link=b>x</link>", "x", "link 0-1", "0=a<link=b"},  // the target runs to the next ">"
      {"<link=x>a</link></link>", "a</link>", "link 0-1", "0=x"},
      {"<link=unclosed", "", "link 0-0", ""},  // target to the end; no close, no record
      {"<LINK=Up>U</LINK>", "U", "link 0-1", "0=Up"},
      {"x<fontsize=9", "x", "size9 1-1", ""},
      {"<b>bold <red>red</red></b>", "bold red", "red 5-8, b 0-8", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Markup m;
    ASSERT_EQ(ParseMarkup(c.text, &m), 0);
    EXPECT_STREQ(m.plain, c.plain);
    EXPECT_EQ(DescribeRuns(m), c.runs);
    int records;
    EXPECT_EQ(DescribeLinks(m.links, &records), c.links);
    EXPECT_EQ(m.linkCount, records);
    FreeMarkup(&m);
  }
}

TEST(MarkupParser, NullTextAndTheLinkLookUp) {
  Markup m;
  ASSERT_EQ(ParseMarkup(nullptr, &m), 0);
  EXPECT_STREQ(m.plain, "");
  EXPECT_EQ(m.runCount, 0);
  EXPECT_EQ(FindLinkTarget(m.links, 0), nullptr);  // the end record alone
  FreeMarkup(&m);

  ASSERT_EQ(ParseMarkup("<link=one>1</link> <link=three>2</link>", &m), 0);
  EXPECT_STREQ(FindLinkTarget(m.links, 0), "one");
  EXPECT_STREQ(FindLinkTarget(m.links, 2), "three");
  EXPECT_EQ(FindLinkTarget(m.links, 1), nullptr);
  EXPECT_EQ(FindLinkTarget(nullptr, 0), nullptr);
  FreeMarkup(&m);
}

// Every buffer is sized from the input: the worst cases for each, at exact heap sizes, under the
// address sanitizer.
TEST(MarkupParser, DenseInputsStayInsideTheirBuffers) {
  std::string closings, links, opens;
  for (int i = 0; i < 500; i++) closings += "<b></b>";
  for (int i = 0; i < 300; i++) links += "<link=x></link>";
  for (int i = 0; i < 40; i++) opens += "<b><i><u><s><link=<fontsize=<black><white><red><green><blue>";
  for (const std::string* text : {&closings, &links, &opens}) {
    Markup m;
    ASSERT_EQ(ParseMarkup(text->c_str(), &m), 0);
    EXPECT_STREQ(m.plain, "");
    FreeMarkup(&m);
  }
  Markup m;
  ASSERT_EQ(ParseMarkup(closings.c_str(), &m), 0);
  EXPECT_EQ(m.runCount, 500);
  FreeMarkup(&m);
  ASSERT_EQ(ParseMarkup(links.c_str(), &m), 0);
  EXPECT_EQ(m.linkCount, 300);
  EXPECT_STREQ(FindLinkTarget(m.links, 0), "x");
  FreeMarkup(&m);
}

// Each of the three buffers may be refused: the parse then fails with nothing left allocated (the
// leak checker would see a buffer kept), and the registry that cannot be made frees the table.
TEST(MarkupParser, RefusedAllocationsLeaveNothingBehind) {
  for (int succeeding = 0; succeeding < 3; succeeding++) {
    SCOPED_TRACE(succeeding);
    g_allocationsBeforeFailure = succeeding;
    Markup m;
    EXPECT_EQ(ParseMarkup("<link=x>a</link>", &m), 1);
    g_allocationsBeforeFailure = -1;
    EXPECT_EQ(m.plain, nullptr);
    EXPECT_EQ(m.runs, nullptr);
    EXPECT_EQ(m.links, nullptr);
    EXPECT_EQ(m.runCount, 0);
    EXPECT_EQ(m.linkCount, 0);
  }
  Markup m;
  ASSERT_EQ(ParseMarkup("<link=x>a</link>", &m), 0);
  int control;
  g_allocationsBeforeFailure = 0;
  EXPECT_EQ(RegisterLinks(&control, TakeLinks(&m)), 1);
  g_allocationsBeforeFailure = -1;
  EXPECT_EQ(FindLink(&control, 0), nullptr);
  FreeMarkup(&m);
  ClearLinks();
}

namespace {

uint8_t* TableOf(const char* text) {
  Markup m;
  EXPECT_EQ(ParseMarkup(text, &m), 0);
  uint8_t* links = TakeLinks(&m);
  FreeMarkup(&m);
  return links;
}

}  // namespace

TEST(LinkRegistry, ReplacesLooksUpAndStopsAtFiftyControls) {
  int controls[60];
  EXPECT_EQ(FindLink(&controls[0], 0), nullptr);  // no registry yet
  EXPECT_EQ(RegisterLinks(&controls[0], TableOf("<link=first>a</link>")), 0);
  EXPECT_STREQ(FindLink(&controls[0], 0), "first");
  // Rendering again replaces the control's table (the sanitizer sees the old one freed).
  EXPECT_EQ(RegisterLinks(&controls[0], TableOf("x<link=second>a</link>")), 0);
  EXPECT_EQ(FindLink(&controls[0], 0), nullptr);
  EXPECT_STREQ(FindLink(&controls[0], 1), "second");
  EXPECT_EQ(FindLink(&controls[1], 1), nullptr);

  for (int i = 1; i < LinkRegistryUsable; i++) EXPECT_EQ(RegisterLinks(&controls[i], TableOf("<link=t>a</link>")), 0);
  // The 51st control gets no links: its table is freed, nothing is written past the registry.
  EXPECT_EQ(RegisterLinks(&controls[50], TableOf("<link=late>a</link>")), 1);
  EXPECT_EQ(FindLink(&controls[50], 0), nullptr);
  EXPECT_STREQ(FindLink(&controls[49], 0), "t");
  EXPECT_EQ(RegisterLinks(&controls[49], TableOf("<link=again>a</link>")), 0);  // a known control still may
  EXPECT_STREQ(FindLink(&controls[49], 0), "again");
  EXPECT_EQ(RegisterLinks(nullptr, TableOf("<link=none>a</link>")), 1);

  ClearLinks();
  EXPECT_EQ(FindLink(&controls[0], 1), nullptr);
  ClearLinks();  // twice is harmless
  EXPECT_EQ(RegisterLinks(&controls[50], TableOf("<link=late>a</link>")), 0);  // a new registry
  EXPECT_STREQ(FindLink(&controls[50], 0), "late");
  ClearLinks();
}
