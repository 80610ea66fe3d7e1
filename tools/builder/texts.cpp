// The English texts a language set starts from: the page texts (sections 0 to 6), the messages
// (section 7) and the button captions (section 8).
#include "tools/builder/builder.h"

TextTable DefaultTextTable(const std::string& productName) {
  TextTable table;
  const std::string& name = productName;
  // Each page: 0 title, 1 subtitle, 2 to 5 the texts of controls 1000 to 1003, then its own slots.
  table.sections[PageWelcome] = {
      "Welcome",
      "",
      "Welcome to the " + name + " Install Program",
      "This program will install " + name + " on your computer.",
      "It is strongly recommended that you exit all programs before continuing.",
      "Click Next to continue, or Exit to leave the Install Program.",
  };
  table.sections[PageInformation] = {
      "Information",
      "Please read the following important information before continuing.",
      "",
      "",  // (1, 3): when not empty, the caption of the Next button
  };
  table.sections[PageLicence] = {
      "License Agreement",
      "Please read the following license agreement carefully.",
      "",
      "Do you accept all the terms of the license agreement?",
      "I &accept the agreement",
      "I &do not accept the agreement",
  };
  table.sections[PageDirectory] = {
      "Destination Directory",
      "Where should " + name + " be installed?",
      "The Install Program will install " + name + " into the following directory.",
      "To continue, click Next. To choose another directory, type it in the box below or click \"...\" to "
      "browse for it.",
      "",
      "",
      "Disk space needed :",
      "Available disk space :",
      "%d Mb",
  };
  table.sections[PageConfirmation] = {
      "Ready to Install",
      "The Install Program is now ready to install " + name + " on your computer.",
      "Click Start to begin the installation, or Back to change the settings.",
      "Destination directory:\n%s",
  };
  table.sections[PageProgress] = {
      "Installing",
      "Please wait while " + name + " is installed on your computer.",
      "File :",
  };
  table.sections[PageEnd] = {
      // The header shows after a failure too: it must not claim success.
      "Finished",
      "The Install Program for " + name + " has finished.",
      name + " has been installed successfully.",
      "Click Next to leave the Install Program.",
      // (6, 4): takes the place of (6, 3) when the run check box moves up to the view button's
      // place, which happens only when (6, 3) is empty.
      "",
      "The installation failed:\n%s",
      "&View the read-me file",
      "&Run " + name + " now",
      "Windows must be restarted to complete the installation. Restart now?",
      "",  // (6, 9): when not empty, a restart is offered after the run
  };
  table.sections[SectionMessages] = {
      name + " Install Program",
      "Please select a directory",
      "Directory name:",
      "Drives",
      "Checking...",
      "Invalid directory.",
      "The destination directory doesn't exist. Do you want it to be created?",
      "One or more files are write-protected. Do you want to overwrite them anyway?",
      name + " has been installed on your computer.",
      "The access to the following file is denied:\n%s",
      "The following file is in use:\n\n%s\n\nPlease close it and retry.",
      "There is not enough disk space in the target directory. Do you want to try anyway?",
      "Out of memory!",
      "You are currently in the process of installing components.\nIf you exit now, these "
      "components will not be installed correctly.\n\nAre you sure you want to cancel?",
      "Install has not completed. Are you sure you want to exit?",
      "The Install wizard did not complete the installation successfully.",
      "Cannot open the following file:\n%s",
      "Cannot create the following file:\n%s",
      "File corrupt or unreadable:\n%s",
      "Cannot write to the following file:\n%s",
      "Disk full!",
      "CRC error - cannot install the following file:\n%s",
      "The access to the following file is denied:\n%s",
      "successfully updated",
      "successfully removed",
      "successfully installed",
      "cannot remove, denied access",
      "error - cannot replace, denied access",
      "Please insert disk number %d.",
      "",
      "The following file is in another language than the one being installed:\n%s\n\nDo you "
      "want to replace it?",
      "This file contains invalid data.",
      "Data error in the following file:\n%s\n\nDo you want to continue anyway?",
  };
  table.sections[SectionButtons] = {
      "< &Back", "&Next >", "E&xit", "&Start", "OK", "&Cancel", "&Restart",
  };
  return table;
}
