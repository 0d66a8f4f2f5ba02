#pragma once
#include <optional>
#include <string>

namespace tarvin::control::portal {

// The portal's token that lets a later session start without asking the person again, kept
// readable by the person only in the user's state folder (tarvin/remote-desktop-token).
std::optional<std::string> load_restore_token();
void save_restore_token(const std::string& token);

}  // namespace tarvin::control::portal
