// The keyboard focus on a button of the button bar, which also becomes the bar's default button,
// so that Enter presses it.
#pragma once

// id: IdBack, IdNext or IdCancel. Nothing without a bar.
void FocusBarButton(int id);
