#pragma once
#include <X11/Xlib.h>

#include "control/image.h"

namespace tarvin::control::x11 {

// Copies a ZPixmap image of the display's visual into `into` (already shaped to the image's
// size) as RGBA with opaque alpha. Any depth and channel layout; 32 bits per pixel with 8-bit
// channels takes the fast path.
void to_rgba(const XImage& image, Image& into);

}  // namespace tarvin::control::x11
