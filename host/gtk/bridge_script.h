#pragma once

namespace tarvin::gtk {

// The script that gives a granted page `window.host`.
extern const char* const bridge_script;

}  // namespace tarvin::gtk
