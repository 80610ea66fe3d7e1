// Whole wizard runs under Xvfb that end on the end page, or leave the progress page by a cancel,
// driven by the UI driver with real key input where a person would type:
// - a file whose compressed data is damaged: the end page's failure text names the file, the
//   message and the stream layer's error in hex, and the run ends with 31; a file whose data
//   does not match its checksum asks the data-error question, and No ends the run with 21;
// - a split package whose next volume is missing, run as the temporary copy (the only run that
//   asks for another disk): the disk prompt cancelled and the cancel confirmed, during a read and
//   at the seek to an entry that starts in the missing volume; the end page shows the cancelled
//   run's message alone, and the run ends with 15 (1602 with /E);
// - on the progress page Escape and Alt+C ask the cancel question: No lets the run go on, Yes
//   stops it (15) and the closing page follows;
// - on the end page of a successful run Alt+V opens the read-me document with the open program
//   that its type names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "harness/display.h"
#include "harness/packages.h"
#include "harness/ui_driver.h"
#include "harness/wine.h"
#include "harness/wizard_pages.h"

using namespace e2e;

namespace {

const char* const Product = "End Page Sample";
const char* const SessionManagerKey = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager";


// Rich-text controls give their line ends as \r\n.
std::string AsShown(std::string text) {
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, "\r");
  return text;
}

// A manifest whose wizard starts on the welcome page, so that the test decides when the run
// begins, and installs into installDirectory, made beforehand so that no question about it comes.
nlohmann::json Manifest(const std::string& installDirectory, const nlohmann::json& files) {
  std::filesystem::create_directories(ToUnixPath(installDirectory));
  return {{"product", Product},
          {"backgrounds", nlohmann::json::array()},
          {"settings", {{"defaultDirectory", installDirectory}, {"flags", {"ShowViewButton"}}}},
          {"pages", {"welcome", "progress", "end"}},
          {"files", files}};
}

// Many small files keep the progress page on screen for a few seconds; a question that shows
// holds the run where it is, so the keys meet a running installation.
nlohmann::json LongRunFiles(const nlohmann::json& first) {
  nlohmann::json files = nlohmann::json::array({first});
  for (int i = 0; i < 3000; i++)
    files.push_back({{"text", "small file " + std::to_string(i)},
                     {"name", "small\\" + std::to_string(i % 3) + "\\" + std::to_string(i) + ".txt"}});
  return files;
}
const char* const LastSmallFile = "small\\2\\2999.txt";

// Documents of one extension whose "open" program is the marker writer: it writes marker with
// the document's path. The registration goes with the object.
class DocumentType {
 public:
  DocumentType(const std::string& extension, const std::string& marker) : extension_(extension) {
    std::string command = Quoted(ToWindowsPath(HelperProgram("write_named_marker"))) + " " + Quoted(marker) + " \"%1\"";
    ok_ = SetDefault(Classes + extension_, ClassName) &&
          SetDefault(Classes + ClassName + "\\shell\\open\\command", command);
  }
  ~DocumentType() {
    for (const std::string& key : {Classes + extension_, Classes + ClassName}) RunReg("delete " + Quoted(key) + " /f");
  }
  bool ok() const { return ok_; }

 private:
  static inline const std::string Classes = "HKLM\\Software\\Classes\\";
  static inline const std::string ClassName = "TovikEndPage.Document";
  // The system's reg program parses its arguments as C programs parse theirs: \" is a quote.
  static bool SetDefault(const std::string& key, const std::string& data) {
    std::string escaped;
    for (char c : data) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    return RunReg("add " + Quoted(key) + " /ve /d " + Quoted(escaped) + " /f");
  }
  std::string extension_;
  bool ok_ = false;
};

class EndPageRun : public ::testing::Test {
 protected:
  const std::string& Texts(int section, int index) { return texts_.sections[section][index]; }

  // Starts setup.exe of dir with arguments and waits for the wizard's welcome page, in front (its
  // failures are fatal to the test: ASSERT_NO_FATAL_FAILURE).
  void Start(const std::string& dir, const std::string& arguments) {
    ASSERT_TRUE(session_.ok()) << session_.error();
    ASSERT_TRUE(ui_.ok());
    run_.reset(new BackgroundRun(dir + "\\setup.exe", arguments, dir));
    frame_ = ui_.WaitForWindow("#32770", Texts(7, 0));
    ASSERT_NE(frame_, 0u) << "no wizard frame";
    ASSERT_TRUE(PollUntil([&] { return PageName(ui_, frame_) == Texts(0, 2); })) << "no welcome page";
    ASSERT_TRUE(ui_.Activate(frame_));
  }
  // Next on the welcome page: the progress page begins the run (a short run may be over before
  // the page is seen). Gives the page that shows then.
  std::string BeginInstalling() {
    return NextPage(ui_, frame_, [&] { EXPECT_TRUE(ui_.Key("alt+n")); });
  }
  // The question or message the wizard shows, answered with button; gives its text.
  std::string Answer(const std::string& button) { return AnswerOwnedBox(ui_, frame_, button); }
  bool WaitForPage(const std::string& name) {
    return PollUntil([&] { return PageName(ui_, frame_) == name; }, 120);
  }
  Window Item(int id) { return ui_.FindChild(frame_, id); }
  // Enter on the end page (its Next) and on the closing page ends the run; gives its exit code.
  long LeaveFromEndPage() {
    EXPECT_TRUE(ui_.Activate(frame_));
    EXPECT_EQ(NextPage(ui_, frame_, [&] { EXPECT_TRUE(ui_.Key("enter")); }), "closing");
    return LeaveFromClosingPage();
  }
  long LeaveFromClosingPage() {
    EXPECT_TRUE(ui_.Activate(frame_));
    EXPECT_TRUE(ui_.Key("enter"));
    RunResult result = run_->Wait(60);
    EXPECT_TRUE(result.finished) << result.output;
    return result.exitCode;
  }

  DisplaySession session_;
  UiDriver ui_;
  TextTable texts_ = DefaultTextTable(Product);
  std::unique_ptr<BackgroundRun> run_;
  Window frame_ = 0;
};

// A file's data that does not unpack fails the run at once; data that unpacks to other bytes than
// the entry's checksum asks the data-error question first, and No fails the run.
TEST_F(EndPageRun, DamagedFileDataShowsTheFileAndTheReason) {
  std::string dir = FreshFolder("end_page_damaged");
  const std::string app = dir + "\\app";
  const std::string damagedText = "Every line of this file is the same line. " + Letters(4000, 7);
  std::string question = Texts(7, 32);
  question.replace(question.find("%s"), 2, app + "\\damaged.txt");
  std::string crcReason = Texts(7, 21);
  crcReason.replace(crcReason.find("%s"), 2, app + "\\damaged.txt");
  struct Case {
    const char* label;
    bool spoilData;  // else the entry's checksum is wrong
    std::string question;
    std::string reason;
    long exitCode;
  } cases[] = {
      {"compressed data damaged in its middle", true, "", "damaged.txt: " + Texts(7, 31) + " (error 11FD)", 31},
      {"a wrong checksum, and No to the question", false, question, crcReason, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    nlohmann::json damaged = {{"text", damagedText}, {"name", "damaged.txt"}};
    if (!c.spoilData) damaged["checksum"] = 1;
    Bytes package = PackageOf(Manifest(app, {{{"text", "placed first"}, {"name", "first.txt"}},
                                             damaged,
                                             {{"text", "never reached"}, {"name", "last.txt"}}}));
    if (c.spoilData) {
      // The file's zlib item, found in the data stream and spoiled in its middle.
      Bytes item = ItemOf(PackStream(Bytes(damagedText.begin(), damagedText.end()), MethodZlib, false));
      ASSERT_EQ(item[0], MethodZlib) << "the item must be compressed for this case";
      auto at = std::search(package.begin() + DataStreamChunkOffset(package), package.end(), item.begin(), item.end());
      ASSERT_NE(at, package.end()) << "the item is not in the data stream";
      for (size_t k = item.size() / 2; k < item.size() / 2 + 8; k++) at[k] ^= 0x5A;
    }
    ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", package));

    ASSERT_NO_FATAL_FAILURE(Start(dir, ""));
    BeginInstalling();
    if (!c.question.empty()) EXPECT_EQ(Answer("No"), c.question);
    ASSERT_TRUE(WaitForPage(Texts(6, 0))) << "the run did not reach the end page";
    std::string failure = Texts(6, 5);
    failure.replace(failure.find("%s"), 2, c.reason);
    EXPECT_EQ(ui_.Text(Item(IdText0)), AsShown(failure));
    EXPECT_FALSE(ui_.Visible(Item(IdText1)));
    EXPECT_FALSE(ui_.Visible(Item(IdText2)));
    EXPECT_FALSE(ui_.Visible(Item(IdViewButton))) << "a failed run offers nothing";
    if (c.spoilData) EXPECT_TRUE(ui_.Screenshot(ArtefactPath("end_page_damaged.png"), frame_));
    EXPECT_EQ(LeaveFromEndPage(), c.exitCode);
    EXPECT_EQ(ReadText(app + "\\first.txt"), "placed first") << "what was placed before stays";
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(app + "\\damaged.txt")));
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(app + "\\damaged.$$A"))) << "the temporary file is deleted";
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(app + "\\last.txt")));
  }
}

// The disk prompt comes only in a run from a temporary copy (/DEL): the one that may let go of the
// first disk. Cancelled and confirmed, it ends the run as cancelled, on the end page.
TEST_F(EndPageRun, CancelledDiskPromptShowsTheCancelledMessageAlone) {
  std::string dir = FreshFolder("end_page_disk");
  const std::string first = Letters(3000, 11);
  const Bytes firstItem = ItemOf(PackStream(Bytes(first.begin(), first.end()), MethodZlib, false));
  struct Case {
    const char* label;
    nlohmann::json files;
    size_t volumeSize;
    const char* arguments;
    long exitCode;
    const char* placed;  // before the prompt; empty: nothing
    const char* cancelled;
  } cases[] = {
      {"the data of a file goes on in the missing volume", {{{"text", first}, {"name", "big.txt"}}}, 1000,
       "/DEL", 15, "", "big.txt"},
      {"the next file starts in the missing volume",
       {{{"text", first}, {"name", "first.txt"}}, {{"text", Letters(3000, 12)}, {"name", "second.txt"}}},
       firstItem.size(), "/DEL /E", 1602, "first.txt", "second.txt"},
  };
  std::string pendingBefore;
  bool hadPending = ReadRegistryValue(SessionManagerKey, "PendingFileRenameOperations", &pendingBefore);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    nlohmann::json manifest = Manifest(dir + "\\app", c.files);
    manifest["volumeSize"] = c.volumeSize;
    BuiltPackage built;
    std::string error;
    ASSERT_TRUE(BuildPackage(manifest, ".", &built, &error)) << error;
    ASSERT_FALSE(built.volumes.empty());
    ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", built.package));  // and no setup.D01 beside it

    ASSERT_NO_FATAL_FAILURE(Start(dir, c.arguments));
    BeginInstalling();
    std::string prompt = Texts(7, 28);
    prompt.replace(prompt.find("%d"), 2, "2");
    // No to the confirmation asks for the disk again; Yes gives it up.
    EXPECT_EQ(Answer("Cancel"), prompt) << "the prompt asks for the second disk";
    EXPECT_EQ(Answer("No"), Texts(7, 13));
    EXPECT_EQ(Answer("Cancel"), prompt);
    EXPECT_EQ(Answer("Yes"), Texts(7, 13));
    ASSERT_TRUE(WaitForPage(Texts(6, 0))) << "the run did not reach the end page";
    EXPECT_EQ(ui_.Text(Item(IdText0)), AsShown(Texts(7, 15))) << "the message alone, no failure text";
    EXPECT_FALSE(ui_.Visible(Item(IdText1)));
    EXPECT_FALSE(ui_.Visible(Item(IdText2)));
    EXPECT_EQ(LeaveFromEndPage(), c.exitCode);
    if (c.placed[0]) EXPECT_EQ(ReadText(dir + "\\app\\" + c.placed), first);
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(dir + "\\app\\" + c.cancelled)));
  }
  // The runs scheduled their own file's deletion, as a temporary copy does; no later session of
  // the prefix should perform it.
  if (!hadPending) DeleteRegistryValue(SessionManagerKey, "PendingFileRenameOperations");
}

// The progress page's Cancel by real keys, Escape and its accelerator Alt+C: No lets the run go on
// to the end page, where Alt+V opens the read-me document; Yes stops a run, and the closing page
// follows.
TEST_F(EndPageRun, CancelKeysOnTheProgressPageAndTheViewKeyOnTheEndPage) {
  std::string dir = FreshFolder("end_page_keys");
  std::string marker = dir + "\\opened.txt";
  DocumentType type(".tve", marker);
  ASSERT_TRUE(type.ok()) << "the document type cannot be registered";
  // The program opens a document by its short (8.3) name: in a folder of short names, and with an
  // extension of three letters, that is the name as written.
  const std::string app = "C:\\tvkend";
  std::filesystem::remove_all(ToUnixPath(app));
  nlohmann::json readme = {{"text", "read me"}, {"name", "readme.tve"}, {"flags", {"OnRequest", "OpenAsDocument"}}};
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", PackageOf(Manifest(app, LongRunFiles(readme)))));

  ASSERT_NO_FATAL_FAILURE(Start(dir, ""));
  ASSERT_EQ(BeginInstalling(), Texts(5, 0)) << "the run was over before a key could meet it";
  EXPECT_EQ(ui_.Text(Item(IdCancel)), Texts(8, 5));
  ASSERT_TRUE(ui_.Key("escape"));
  EXPECT_EQ(Answer("No"), Texts(7, 13)) << "Escape is Cancel";
  ASSERT_TRUE(ui_.Activate(frame_));
  ASSERT_TRUE(ui_.Key("alt+c"));
  EXPECT_EQ(Answer("No"), Texts(7, 13)) << "Alt+C is Cancel";
  ASSERT_TRUE(WaitForPage(Texts(6, 0))) << "the run did not go on to the end page";
  EXPECT_EQ(ui_.Text(Item(IdText0)), AsShown(Texts(6, 2))) << "the run succeeded";
  Window view = Item(IdViewButton);
  EXPECT_TRUE(ui_.Visible(view));
  EXPECT_EQ(ui_.Text(view), Texts(6, 6));
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(marker))) << "the document opens on request only";
  ASSERT_TRUE(ui_.Activate(frame_));
  ASSERT_TRUE(ui_.Key("alt+v"));
  EXPECT_TRUE(PollUntil([&] { return ReadText(marker) == app + "\\readme.tve"; }))
      << "the document was not opened: " << ReadText(marker);
  EXPECT_EQ(PageName(ui_, frame_), Texts(6, 0)) << "the view button keeps the page";
  EXPECT_EQ(LeaveFromEndPage(), 0);
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(app + "\\" + LastSmallFile)));
  std::filesystem::remove_all(ToUnixPath(app));

  // Yes stops the run: the information after it, then the closing page; the run ends cancelled.
  std::string stopped = FreshFolder("end_page_keys_cancel");
  ASSERT_TRUE(WriteSetupFile(stopped + "\\setup.exe", PackageOf(Manifest(stopped + "\\app", LongRunFiles(readme)))));
  ASSERT_NO_FATAL_FAILURE(Start(stopped, ""));
  ASSERT_EQ(BeginInstalling(), Texts(5, 0)) << "the run was over before a key could meet it";
  ASSERT_TRUE(ui_.Key("escape"));
  EXPECT_EQ(Answer("Yes"), Texts(7, 13));
  EXPECT_EQ(Answer("OK"), Texts(7, 15));
  ASSERT_TRUE(WaitForPage("closing")) << "a cancelled run leads to the closing page";
  EXPECT_EQ(LeaveFromClosingPage(), 15);
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(stopped + "\\app\\" + LastSmallFile)));
}

}  // namespace
