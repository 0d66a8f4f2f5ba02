#pragma once
#include <memory>
#include <mutex>
#include <optional>

#include "control/image.h"
#include "control/platform/activity_probe.h"
#include "control/platform/wayland/portal/cast_reader.h"
#include "control/platform/wayland/portal/portal_session.h"

namespace tarvin::control::portal {

// The session's screen cast as the capture and the activity probe share it. The stream is
// opened when first needed; when the compositor ends it (the person stopped sharing), the
// session is forgotten, so that permission is asked for again.
class SharedCast {
public:
    explicit SharedCast(std::shared_ptr<PortalSession> session) : session_(std::move(session)) {}

    // The newest frame at the monitor's pixel resolution.
    Result<void> frame(Image& into);

    // The cursor in the compositor's logical coordinates; nothing until the cast has told it.
    std::optional<PointF> cursor();

    // Opens the stream now: the cursor is told only while it runs.
    Result<void> start();

private:
    Result<std::shared_ptr<CastReader>> reader();

    std::shared_ptr<PortalSession> session_;
    std::mutex mutex_;
    std::shared_ptr<CastReader> reader_;
};

}  // namespace tarvin::control::portal
