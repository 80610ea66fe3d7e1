#include "uninstaller/uninstaller_texts.h"

const char* const DefaultUninstallerTexts[UninstallerTextCount] = {
    "%s Uninstall",
    "Remove %s and all of its components?",
    "Removing %s...",
    "%s was removed from your computer.",
    "%s was removed from your computer. Some files will be removed when Windows restarts.",
    "%s could not be removed completely. This could not be removed:\n\n%s\n\nClose the programs that "
    "use it and start the removal again.",
    "The uninstall information of %s is damaged, or names something that must not be removed "
    "(%s). Nothing was removed.",
    "Another removal is running. Wait until it has finished.",
};

const char* const UninstallerTextNames[UninstallerTextCount] = {
    "caption", "confirm", "removing", "removed", "removedRestart", "failed", "damaged", "alreadyRunning",
};
