// The question when a written file does not match the size or checksum of its entry.
#include "common/memory.h"
#include "common/text.h"
#include "engine/engine_state.h"
#include "engine/file_loop.h"
#include "engine/placement.h"
#include "package/messages.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "state/run_result.h"
#include "state/run_state.h"

bool AskOnDataError() {
  if (g_run.ignoreDataErrors) return true;
  char* message = (char*)AllocateMemory(1024);
  bool proceed = false;
  if (message) {
    FormatWithText(message, 1024, GetText(Text::DataErrorQuestion), g_run.destination);
    // Where no one can be asked, a damaged file is not installed: the default answer is No.
    unsigned type = NobodyAnswers() ? MessageYesNoDefaultNo : MessageYesNoQuestion;
    proceed = ShowMessage(message, type) == AnswerYes;
    FreeMemory(message);
  }
  if (!proceed) {
    g_engine.runResultCode = RunDataErrorRefused;
    SetErrorFileName(g_run.destination);
  }
  return proceed;
}
