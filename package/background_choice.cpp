#include "package/background_choice.h"

int ChooseBackgroundEntry(const Resolution* entries, int32_t count, int screenWidth, int screenHeight) {
  int chosen = -1;
  for (int32_t j = 0; j < count; ++j) {
    int32_t w = entries[j].width, h = entries[j].height;
    if (w == screenWidth && h == screenHeight) return j;
    if (chosen < 0) chosen = j;
    int32_t chosenW = entries[chosen].width, chosenH = entries[chosen].height;
    bool chosenSmall = chosenW < screenWidth && chosenH < screenHeight;
    bool small = w < screenWidth && h < screenHeight;
    if (small) {
      if (w > chosenW && h > chosenH) chosen = j;
    } else if ((w < chosenW && h < chosenH) || chosenSmall) {
      chosen = j;
    }
  }
  return chosen;
}
