#pragma once

struct _XDisplay;

namespace tarvin::x11test {

// How many keycodes carry any symbol now.
int keycodes_with_symbols(_XDisplay* dpy);

}  // namespace tarvin::x11test
