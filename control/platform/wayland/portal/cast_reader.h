#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "control/image.h"
#include "control/platform/activity_probe.h"
#include "base/result.h"

struct pw_buffer;
struct pw_context;
struct pw_core;
struct pw_stream;
struct pw_thread_loop;

namespace tarvin::control::portal {

// Reads one screen cast stream of the PipeWire daemon in this process: frames in shared
// memory (BGRx and its kin) and the cursor position that comes with them as metadata.
//
// The compositor sends a frame only when the screen changes, so the newest frame is kept
// (not copied) until a newer one arrives or a capture converts it. A kept buffer is let go
// without being given back when PipeWire takes it away or the format changes (the compositor
// renegotiates when the shared monitor's size or rotation changes), and a buffer is kept only
// when its chunk holds the whole picture of the current format. PipeWire's own thread runs
// the stream; every method may be called from any thread.
class CastReader {
public:
    // `fd` is a connection to the daemon (taken over); `node` the stream's node.
    static Result<std::unique_ptr<CastReader>> open(int fd, std::uint32_t node);
    ~CastReader();
    CastReader(const CastReader&) = delete;
    CastReader& operator=(const CastReader&) = delete;

    // The newest frame as RGBA, waiting up to `within` for the first one.
    Result<void> frame(Image& into, std::chrono::milliseconds within);

    // The cursor's position in the frame's pixels, as last reported; nothing before the first
    // report.
    std::optional<PointF> cursor() const;

    // The frame's width in pixels; 0 before the format is known.
    std::uint32_t width() const;

    // Whether the stream has ended (the compositor stopped the cast or the daemon went away).
    bool ended() const;

private:
    struct Callbacks;
    // The newest picture: its buffer and where its rows are, as checked when it arrived (the
    // chunk lives in memory the producer may still write).
    struct Held {
        pw_buffer* buffer = nullptr;
        const std::uint8_t* first_row = nullptr;
        std::int32_t stride = 0;
    };
    CastReader();
    void process();
    void format_changed(std::uint32_t format, std::uint32_t width, std::uint32_t height);
    void buffer_removed(pw_buffer* buffer);
    std::optional<Held> picture_in(pw_buffer* buffer) const;

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    std::unique_ptr<Callbacks> callbacks_;
    // Guarded by the thread loop's lock.
    Held held_;
    std::uint32_t format_ = 0;  // spa_video_format
    std::uint32_t width_ = 0, height_ = 0;
    std::optional<PointF> cursor_;
    bool ended_ = false;
};

}  // namespace tarvin::control::portal
