#include "common/failure_reason.h"

static char s_reason[FailureReasonCapacity];

void SetFailureReason(const char* format, const FormatArg* args, int count) {
  // The new reason may be made from the old one (an argument may point into s_reason).
  char reason[FailureReasonCapacity];
  FormatText(reason, sizeof reason, format, args, count);
  CopyText(s_reason, sizeof s_reason, reason);
}

const char* FailureReason() { return s_reason; }

void ClearFailureReason() { s_reason[0] = '\0'; }
