// Rich-text controls of another process. Their range and format messages carry pointers, which
// the system does not carry across processes: the records live in memory allocated inside the
// control's process, written and read back from here.
#include <richedit.h>
#include <stdio.h>

#include "tests/uidriver/driver.h"

namespace {

// Owns a process handle and one block of memory in the process that owns the window. Either step
// of the constructor can fail, which leaves address_ null, so callers check ok() before anything
// else. The block is freed with the object, so the control must be done with the addresses by
// then.
class RemoteBlock {
 public:
  RemoteBlock(HWND window, size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_) address_ = (char*)VirtualAllocEx(process_, NULL, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBlock() {
    // MEM_RELEASE requires a size of 0 and frees the whole block; it needs the handle, so this
    // comes before CloseHandle.
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  bool ok() const { return address_ != nullptr; }
  // The address is valid in the other process only: it may go into a message or a record, but must
  // not be dereferenced here.
  LPARAM at(size_t offset) const { return (LPARAM)(address_ + offset); }
  bool Write(size_t offset, const void* data, size_t size) {
    SIZE_T done = 0;
    // Refuses to go past the end of the block, and counts a partial transfer as a failure.
    return offset + size <= size_ && WriteProcessMemory(process_, address_ + offset, data, size, &done) && done == size;
  }
  bool Read(size_t offset, void* data, size_t size) {
    SIZE_T done = 0;
    return offset + size <= size_ && ReadProcessMemory(process_, address_ + offset, data, size, &done) && done == size;
  }

 private:
  HANDLE process_ = NULL;
  char* address_ = nullptr;
  size_t size_;
};

// Fills window and range on success, and otherwise sets the reply that the command returns
// unchanged.
bool ParseRange(const Args& args, const char* usage, HWND* window, CHARRANGE* range, Reply* reply) {
  long start, end;
  if (args.size() != 3) {
    *reply = Error(std::string("usage: ") + usage);
    return false;
  }
  if (!ParseWindow(args[0], window, reply)) return false;
  // An end of -1 is passed on as it is; the control itself takes it as the end of the text.
  if (!ParseNumber(args[1], &start) || !ParseNumber(args[2], &end) || start < 0 || end < -1) {
    *reply = Error("bad range " + args[1] + " " + args[2] + " (START >= 0, END >= START or -1 for the end)");
    return false;
  }
  range->cpMin = start;
  range->cpMax = end;
  return true;
}

std::string Flag(const CHARFORMAT2A& f, DWORD mask, DWORD effect) {
  if (!(f.dwMask & mask)) return "?";  // differs within the range
  return (f.dwEffects & effect) ? "1" : "0";
}

}  // namespace

Reply ReadTextRange(const Args& args) {
  HWND window;
  CHARRANGE range;
  Reply reply;
  if (!ParseRange(args, "textrange WINDOW START END", &window, &range, &reply)) return reply;
  LRESULT length = 0;
  if (!SendBounded(window, WM_GETTEXTLENGTH, 0, 0, &length)) return Error("no answer from " + Describe(window));
  // The range can be the whole text, so the full length sizes the buffer, with room for the
  // terminator that EM_GETTEXTRANGE writes.
  size_t capacity = (size_t)length + 2;
  RemoteBlock block(window, sizeof(TEXTRANGEA) + capacity);
  if (!block.ok()) return Error("cannot allocate memory in the process of " + HandleText(window));
  // The block holds the record first and the text right behind it. The pointer in the record is an
  // address in the control's process, since the control is the one that follows it.
  TEXTRANGEA request = {range, (LPSTR)block.at(sizeof(TEXTRANGEA))};
  LRESULT copied = 0;
  if (!block.Write(0, &request, sizeof request) ||
      !SendBounded(window, EM_GETTEXTRANGE, 0, block.at(0), &copied))
    return Error("EM_GETTEXTRANGE failed on " + Describe(window));
  std::string text(capacity, '\0');
  // The count comes from another process, so it is checked against the buffer before that many
  // bytes are read into it.
  if (copied < 0 || (size_t)copied >= capacity || !block.Read(sizeof(TEXTRANGEA), &text[0], (size_t)copied))
    return Error("cannot read the text range back from " + HandleText(window));
  text.resize((size_t)copied);
  return Ok(Escape(text));
}

Reply ReadCharFormat(const Args& args) {
  HWND window;
  CHARRANGE range;
  Reply reply;
  if (!ParseRange(args, "charformat WINDOW START END", &window, &range, &reply)) return reply;
  // Version 1 controls know only the shorter record.
  bool version1 = lstrcmpiA(ClassOf(window).c_str(), "RICHEDIT") == 0;
  CHARFORMAT2A format = {};
  // The control tells the version of the record from cbSize, so it has to be set before the record
  // is written across; the same size then bounds the copy in both directions.
  format.cbSize = version1 ? sizeof(CHARFORMATA) : sizeof(CHARFORMAT2A);
  // The block holds the user's selection at 0, the wanted range at 8 and the format at 16, a
  // CHARRANGE being 8 bytes long.
  const size_t savedAt = 0, wantedAt = sizeof(CHARRANGE), formatAt = 2 * sizeof(CHARRANGE);
  RemoteBlock block(window, formatAt + sizeof format);
  if (!block.ok()) return Error("cannot allocate memory in the process of " + HandleText(window));

  // The owner must not hear of the selection made here: a label-like control drops it.
  LRESULT events = 0, ignored;
  if (!SendBounded(window, EM_GETEVENTMASK, 0, 0, &events)) return Error("no answer from " + Describe(window));
  SendBounded(window, EM_SETEVENTMASK, 0, 0, &ignored);
  // EM_GETCHARFORMAT works on the selection, so the wanted range is selected for a moment. The
  // chain saves the old selection before setting the new one and stops at the first step that
  // fails.
  bool done = SendBounded(window, EM_EXGETSEL, 0, block.at(savedAt), &ignored) &&
              block.Write(wantedAt, &range, sizeof range) &&
              SendBounded(window, EM_EXSETSEL, 0, block.at(wantedAt), &ignored) &&
              block.Write(formatAt, &format, format.cbSize) &&
              SendBounded(window, EM_GETCHARFORMAT, SCF_SELECTION, block.at(formatAt), &ignored) &&
              block.Read(formatAt, &format, format.cbSize);
  // Runs after a failure too, so the control gets its selection back. The event mask comes last,
  // which keeps the owner from hearing of this change as well.
  SendBounded(window, EM_EXSETSEL, 0, block.at(savedAt), &ignored);
  SendBounded(window, EM_SETEVENTMASK, 0, events, &ignored);
  if (!done) return Error("EM_GETCHARFORMAT failed on " + Describe(window));

  char colour[16] = "?";
  if (format.dwMask & CFM_COLOR) {
    // With CFE_AUTOCOLOR the control uses the system's text colour and crTextColor means nothing.
    if (format.dwEffects & CFE_AUTOCOLOR)
      snprintf(colour, sizeof colour, "auto");
    else
      snprintf(colour, sizeof colour, "%02X%02X%02X", GetRValue(format.crTextColor), GetGValue(format.crTextColor),
               GetBValue(format.crTextColor));
  }
  // The height is in twips, twentieths of a point, so 10 point text gives size=200.
  std::string size = (format.dwMask & CFM_SIZE) ? std::to_string((long)format.yHeight) : "?";
  std::string face = (format.dwMask & CFM_FACE) ? Escape(format.szFaceName) : "?";
  return Ok("bold=" + Flag(format, CFM_BOLD, CFE_BOLD) + " italic=" + Flag(format, CFM_ITALIC, CFE_ITALIC) +
            " underline=" + Flag(format, CFM_UNDERLINE, CFE_UNDERLINE) +
            " strike=" + Flag(format, CFM_STRIKEOUT, CFE_STRIKEOUT) + " link=" + Flag(format, CFM_LINK, CFE_LINK) +
            " colour=" + colour + " size=" + size + " face=\"" + face + "\"");
}
