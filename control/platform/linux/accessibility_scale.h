#pragma once
#include "control/geo.h"

namespace tarvin::control::linux_shared {

// How many root pixels one unit of an application's accessible coordinates spans. A toolkit
// that scales its windows (GTK 3 under GDK_SCALE) reports extents in its own logical pixels,
// so one of its windows' extents against the X frame that window shows in give the factor.
// Such toolkits scale by whole factors; 1 when the two do not match at any.
int accessibility_scale(const Rect& x_frame, const Rect& extents);

// A root point in an application's accessible coordinates of that scale.
Point to_accessible(Point root, int scale);

}  // namespace tarvin::control::linux_shared
