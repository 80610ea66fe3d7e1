// Message boxes: every question and information of the run, titled with text (7, 0).
#pragma once

#include "package/text_slots.h"

// Message-box types used by the program.
enum MessageType : unsigned {
  MessageInformation = 0x40,
  MessageOkCancelInformation = 0x41,
  MessageYesNoQuestion = 0x24,
  MessageYesNoDefaultNo = 0x124,
};
enum MessageAnswer : int { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

// Shows text with the type; gives the button chosen. Owner: the wizard frame, else the
// background window, else none.
int ShowMessage(const char* text, unsigned type);

// Asks question (an empty question counts as Yes); on Yes shows information unless that text is
// empty (Text::None: nothing to tell). True when the user agreed.
bool AskThenInform(TextSlot question, TextSlot information);

