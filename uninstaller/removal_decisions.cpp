#include "uninstaller/removal_decisions.h"

bool IsLinkEntry(uint32_t attributes, uint32_t reparseTag) {
  return (attributes & EntryAttributeReparsePoint) && (reparseTag == 0 || (reparseTag & ReparseTagNameSurrogate));
}

int DecideDeletion(uint32_t deleteError, uint32_t probeError) {
  switch (deleteError) {
    case 0:
    case SystemErrorFileNotFound:
    case SystemErrorPathNotFound:
      return DeletionGone;
    case SystemErrorSharingViolation:  // open in another program, without delete sharing
      return DeletionAtRestart;
    case SystemErrorAccessDenied:
      return probeError == SystemErrorSharingViolation ? DeletionAtRestart : DeletionFailed;
  }
  return DeletionFailed;
}
