#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "control/geo.h"
#include "control/image.h"
#include "tests/x11/support/processes.h"

namespace tarvin::portaltest {

using x11test::FixtureWindow;

// Starts the fixture window as a native Wayland client or on XWayland.
std::unique_ptr<FixtureWindow> start_fixture(bool wayland);

// Runs `ask` (which shows the portal's dialog and waits for it) while a helper answers the
// dialog through its accessible actions: Share with remote interaction on, or Cancel.
bool while_answering(bool share, const std::function<bool()>& ask);

// The colour of the fixture's swatch.
inline constexpr std::array<std::uint8_t, 3> swatch_rgb{230, 40, 170};

// The smallest rectangle holding every pixel of exactly that colour; nothing when none has it.
std::optional<control::Rect> find_colour(const control::Image& img, std::array<std::uint8_t, 3> rgb);

// The pixel at (x, y) as RGB.
std::array<std::uint8_t, 3> pixel(const control::Image& img, int x, int y);

// Decodes a shot's Base64 JPEG into RGBA.
control::Image decode_shot(const std::string& base64_jpeg);

// Where a widget of the fixture's "geom" record lies, moved by `offset`.
control::Rect widget(const nlohmann::json& state, const char* name, control::Point offset = {});

}  // namespace tarvin::portaltest
