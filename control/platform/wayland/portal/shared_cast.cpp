/*
 * Opens the session's PipeWire cast on first use and shares one reader between frame capture and
 * cursor queries. When the desktop ends the cast, the reader is dropped and the session is told,
 * so a new reader opens only after a new session starts.
 */
#include "control/platform/wayland/portal/shared_cast.h"

namespace tarvin::control::portal {

namespace {
// The first frame follows the stream's start by a few frame periods.
constexpr std::chrono::milliseconds first_frame{3000};
}  // namespace

Result<std::shared_ptr<CastReader>> SharedCast::reader() {
    std::lock_guard lock(mutex_);
    // The ended reader is released before lost() is called, so the next call does not return a
    // dead stream.
    if (reader_ && reader_->ended()) {
        reader_.reset();
        session_->lost();
        return fail(ErrorKind::lost, "the screen is no longer shared: the desktop ended the screen cast");
    }
    if (reader_) return reader_;
    const auto stream = session_->stream();
    if (!stream)
        return fail(ErrorKind::unavailable, "the screen is not shared yet: the desktop's dialog has not been answered");
    auto fd = session_->open_pipewire_remote();
    if (!fd) return fd.failure();
    auto opened = CastReader::open(*fd, stream->node);
    if (!opened) return opened.failure();
    reader_ = std::move(*opened);
    return reader_;
}

Result<void> SharedCast::frame(Image& into) {
    auto r = reader();
    if (!r) return r.failure();
    return (*r)->frame(into, first_frame);
}

Result<void> SharedCast::start() {
    auto r = reader();
    if (!r) return r.failure();
    return {};
}

// The reader is copied out under the lock and then used without it, so a cursor query never waits
// on a reader that reader() is opening.
std::optional<PointF> SharedCast::cursor() {
    std::shared_ptr<CastReader> r;
    {
        std::lock_guard lock(mutex_);
        r = reader_;
    }
    const auto stream = session_->stream();
    if (!r || !stream || stream->logical.w <= 0) return std::nullopt;
    const auto c = r->cursor();
    const std::uint32_t w = r->width();
    if (!c || w == 0) return std::nullopt;
    // Converts the cursor from stream pixels to logical units. For example, a frame 2560 pixels
    // wide over a monitor 1280 logical units wide at x=1280 gives a scale of 2, so pixel (200,100)
    // maps to logical (1380,50).
    const double scale = static_cast<double>(w) / stream->logical.w;
    return PointF{stream->logical.x + c->x / scale, stream->logical.y + c->y / scale};
}

}  // namespace tarvin::control::portal
