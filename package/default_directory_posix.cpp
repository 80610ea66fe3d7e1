// Host twin: no registry, no INI files and no path macros here, so the default directory is the
// record's own text, unexpanded. Enough for the builder's dump, the host tests and the fuzzer.
#include "common/text.h"
#include "package/default_directory.h"
#include "state/run_state.h"

void ResolveDefaultDirectory(const LanguageSet& set) {
  const char* directory = set.texts[TextDefaultDirectory];
  if (directory && !TextsEqualNoCase(directory, "#parent#"))
    CopyText(g_run.installDirectory, PathCapacity, directory);
}
