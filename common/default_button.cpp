#include "common/seams.h"

int DefaultButtonOf(unsigned type) {
  // Button ids in their order for each MB_ button set (IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4,
  // IDIGNORE 5, IDYES 6, IDNO 7, IDTRYAGAIN 10, IDCONTINUE 11).
  static const int sets[7][3] = {
      {1, 1, 1}, {1, 2, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7, 7}, {4, 2, 2}, {2, 10, 11},
  };
  unsigned buttons = type & 0xF;
  unsigned which = (type >> 8) & 0x3;
  if (buttons > 6) return 1;
  if (which > 2) which = 0;
  return sets[buttons][which];
}
