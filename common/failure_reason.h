// Why a run ends with -1, in words a vendor can act on: set where the failure is found (the
// loader and its record checks, start-up, the windows) and read by the run log and by the
// builder's dump. Knows nothing of either. A new reason replaces the one before it; the loader
// puts the chunk in front of what a record check found.
#pragma once
#include <stddef.h>

#include "common/text.h"

constexpr size_t FailureReasonCapacity = 512;

// The reason: format filled with the arguments by FormatText's rules.
void SetFailureReason(const char* format, const FormatArg* args = nullptr, int count = 0);
inline void SetFailureReasonWithNumber(const char* format, uint32_t number) {
  FormatArg a = UnsignedArg(number);
  SetFailureReason(format, &a, 1);
}
const char* FailureReason();  // empty when none was set
void ClearFailureReason();
