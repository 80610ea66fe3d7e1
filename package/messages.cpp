#include "package/messages.h"

#include "common/seams.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "state/wizard_hooks.h"

int ShowMessage(const char* text, unsigned type) {
  return g_seams.messageBox(MessageOwnerWindow(), text, GetText(Text::Caption), type);
}

bool AskThenInform(TextSlot question, TextSlot information) {
  const char* asked = GetText(question);
  if (asked[0] && ShowMessage(asked, MessageYesNoQuestion) != AnswerYes) return false;
  const char* told = GetText(information);
  if (told[0]) ShowMessage(told, MessageInformation);
  return true;
}
