#pragma once
#include "host/core/app_state.h"
#include "host/core/config.h"
#include "host/core/history/history_store.h"
#include "host/core/desktop.h"
#include "host/core/notifier.h"
#include "host/core/shell.h"

namespace tarvin {
namespace control {
class ActivityGate;
struct Platform;
class Guard;
}

// Everything a command body may reach. `control` is null where computer control is unavailable;
// `guard` is set along with it and checks every input event against the live desktop.
struct Services {
    const Config& config;
    Shell& shell;
    KeyStore& keys;
    Desktop& desktop;
    AppState& state;
    // What the performer, the watcher and the stop and `watch` commands share; there with or
    // without computer control.
    control::ActivityGate& activity;
    control::Platform* control = nullptr;
    control::Guard* guard = nullptr;
    // The conversations of the main window; null when no history file could be opened.
    HistoryStore* history = nullptr;
    // Desktop notifications; null where the desktop offers none.
    Notifier* notifier = nullptr;
};

}  // namespace tarvin
