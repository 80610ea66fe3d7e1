// Run result codes: 0, or the index of the section-7 message of the text table that says why the
// installation did not complete (the end page shows it, with the error file name for its "%s").
// Ours, and never a Win32 error code.
#pragma once

enum RunResult : int {
  RunSucceeded = 0,
  RunFolderDeclined = -1,    // the user declined to create the install directory: no message
  RunInvalidDirectory = 5,   // empty, or the folder cannot be created
  RunNotEnoughSpace = 11,
  RunOutOfMemory = 12,
  RunCancelled = 15,         // by the user, at the disk prompt or on the progress page
  RunCannotOpenPackage = 16,
  RunCannotCreateFile = 17,  // the temporary file
  RunCannotReadData = 18,    // also a missing volume
  RunCannotWriteFile = 19,
  RunDataErrorRefused = 21,  // size or checksum wrong, and continuing was refused
  RunAccessDenied = 22,      // the destination can be neither replaced nor scheduled
  RunInvalidData = 31,       // the packed data is invalid
};
