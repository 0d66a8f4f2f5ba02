#pragma once
#include <memory>

#include "control/platform/accessibility.h"
#include "control/platform/activity_probe.h"
#include "control/platform/clock.h"
#include "control/platform/input.h"
#include "control/platform/permissions.h"
#include "control/platform/screen.h"

namespace tarvin::control {

// What computer control cannot do on the current desktop, for the runner to tell the person.
struct Limits {
    bool esc_twice = true;      // Esc pressed twice is seen and stops a task
    bool front_window = true;   // the front window can be read and brought back
    bool pointer_moves = true;  // the person's own pointer movement is seen and pauses a task
    bool element_names = true;  // the element under any point of the screen can be named
    bool keyboard_typing = true;     // every character is typed with keys (else some go by the clipboard)
    bool permission_dialog = false;  // request_perm opens the desktop's own dialog, which grants both
    bool silent_grant = false;       // the desktop grants control without asking the person (only a notice)
};

// Everything computer control needs from the system, held by the host as one object.
// Every member is set; each is safe to use from any thread (the input synthesizers that
// `input` makes are used by one thread at a time).
struct Platform {
    std::unique_ptr<ScreenSource> screen;
    std::unique_ptr<InputFactory> input;
    std::unique_ptr<Accessibility> access;
    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<ActivityProbe> probe;
    std::unique_ptr<Clock> clock;  // normally the system clock (control/platform/system_clock.h)
    Limits limits;
};

}  // namespace tarvin::control
