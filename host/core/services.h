#pragma once
#include "host/core/app_state.h"
#include "host/core/config.h"
#include "host/core/desktop.h"
#include "host/core/shell.h"

namespace tarvin {
namespace control {
struct Platform;
}

// Everything a command body may reach. `control` is null where computer control is unavailable.
struct Services {
    const Config& config;
    Shell& shell;
    KeyStore& keys;
    Desktop& desktop;
    AppState& state;
    control::Platform* control = nullptr;
};

}  // namespace tarvin
