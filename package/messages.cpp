#include "package/messages.h"

#include "common/seams.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "state/wizard_hooks.h"

int ShowMessage(const char* text, unsigned type) {
  return g_seams.messageBox(MessageOwnerWindow(), text, GetText(Text::Caption), type);
}

bool AskThenInform(int questionIndex, int informationIndex) {
  const char* question = GetText(SectionMessages, questionIndex);
  if (question[0] && ShowMessage(question, MessageYesNoQuestion) != AnswerYes) return false;
  if (informationIndex != 0) {
    const char* information = GetText(SectionMessages, informationIndex);
    if (information[0]) ShowMessage(information, MessageInformation);
  }
  return true;
}
