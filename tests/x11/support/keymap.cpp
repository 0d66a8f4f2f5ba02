/*
 * Counts the keycodes in the display's keyboard mapping that have at least one keysym bound in any
 * of their columns, using one XGetKeyboardMapping call.
 */
#include "tests/x11/support/keymap.h"

#include <X11/Xlib.h>

namespace tarvin::x11test {

int keycodes_with_symbols(_XDisplay* dpy) {
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(dpy, &min, &max);
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(min), max - min + 1, &per);
    int n = 0;
    for (int kc = min; kc <= max; ++kc)
        for (int i = 0; i < per; ++i)
            if (map[(kc - min) * per + i] != NoSymbol) {
                ++n;
                break;
            }
    XFree(map);
    return n;
}

}  // namespace tarvin::x11test
