#include "control/platform/wayland/wlr/wlr_screen.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "control/platform/wayland/wlr/shm_pixels.h"
#include "control/capture/shm_frame.h"
#include "wayland/wlr-screencopy-unstable-v1-client-protocol.h"

namespace tarvin::control::wlr {

namespace {

constexpr std::chrono::milliseconds frame_time{3000};

struct FrameState {
    bool has_buffer = false;
    std::uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool y_invert = false;
    bool ready = false;
    bool failed = false;
};

FrameState* state_of(void* data) { return static_cast<FrameState*>(data); }

void frame_buffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t w, std::uint32_t h,
                  std::uint32_t stride) {
    FrameState* s = state_of(data);
    s->has_buffer = true;
    s->format = format;
    s->width = w;
    s->height = h;
    s->stride = stride;
}
void frame_flags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    state_of(data)->y_invert = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}
void frame_ready(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
    state_of(data)->ready = true;
}
void frame_failed(void* data, zwlr_screencopy_frame_v1*) { state_of(data)->failed = true; }
const zwlr_screencopy_frame_v1_listener frame_listener{frame_buffer, frame_flags, frame_ready, frame_failed};

}  // namespace

// A wl_buffer over a memory file of one format and size, mapped for reading.
class ShmBuffer {
public:
    // `size` is what shm_frame_bytes answered for these dimensions: it fits 32 bits.
    static Result<std::unique_ptr<ShmBuffer>> create(wl_shm* shm, std::uint32_t format, std::uint32_t w,
                                                     std::uint32_t h, std::uint32_t stride, std::size_t size) {
        auto b = std::unique_ptr<ShmBuffer>(new ShmBuffer());
        b->format_ = format, b->width_ = w, b->height_ = h, b->stride_ = stride;
        b->size_ = size;
        b->fd_ = Fd(memfd_create("tarvin-frame", MFD_CLOEXEC));
        if (!b->fd_ || ftruncate(b->fd_.get(), static_cast<off_t>(b->size_)) != 0)
            return fail(ErrorKind::unavailable,
                        "cannot make a shared-memory frame: " + std::string(std::strerror(errno)));
        void* at = mmap(nullptr, b->size_, PROT_READ | PROT_WRITE, MAP_SHARED, b->fd_.get(), 0);
        if (at == MAP_FAILED)
            return fail(ErrorKind::unavailable,
                        "cannot map a shared-memory frame: " + std::string(std::strerror(errno)));
        b->pixels_ = static_cast<std::uint8_t*>(at);
        const Owned<wl_shm_pool> pool(
            wl_shm_create_pool(shm, b->fd_.get(), static_cast<std::int32_t>(b->size_)));
        b->buffer_.reset(wl_shm_pool_create_buffer(pool.get(), 0, static_cast<std::int32_t>(w),
                                                   static_cast<std::int32_t>(h), static_cast<std::int32_t>(stride),
                                                   format));
        return b;
    }
    ~ShmBuffer() {
        if (pixels_) munmap(pixels_, size_);
    }

    bool fits(const FrameState& f) const {
        return f.format == format_ && f.width == width_ && f.height == height_ && f.stride == stride_;
    }
    wl_buffer* get() const { return buffer_.get(); }
    const std::uint8_t* pixels() const { return pixels_; }

private:
    ShmBuffer() = default;
    Fd fd_;
    Owned<wl_buffer> buffer_;
    std::uint8_t* pixels_ = nullptr;
    std::size_t size_ = 0;
    std::uint32_t format_ = 0, width_ = 0, height_ = 0, stride_ = 0;
};

WlrScreen::WlrScreen(std::shared_ptr<Session> session) : session_(std::move(session)) {}

WlrScreen::~WlrScreen() {
    auto lock = session_->lock();
    buffer_.reset();
}

Result<std::vector<Display>> WlrScreen::displays() {
    auto lock = session_->lock();
    session_->dispatch_ready();
    std::vector<Display> out;
    for (const auto& o : session_->outputs()) {
        const Rect& r = o->logical;
        const bool holds_origin = r.x <= 0 && r.y <= 0 && r.x + r.w > 0 && r.y + r.h > 0;
        out.push_back({o->global, holds_origin, r});
    }
    std::stable_partition(out.begin(), out.end(), [](const Display& d) { return d.main; });
    return out;
}

Result<void> WlrScreen::capture(const Display& display, Image& into) {
    auto lock = session_->lock();
    const auto& outputs = session_->outputs();
    const auto it = std::find_if(outputs.begin(), outputs.end(),
                                 [&](const std::unique_ptr<Output>& o) { return o->global == display.id; });
    if (it == outputs.end()) return fail(ErrorKind::lost, "the display is gone");
    // A copy comes in the output's own pixel order; turned back, it would need the pointer's
    // positions turned too. Until then a turned screen gives no picture rather than a sideways one.
    if ((*it)->transform != WL_OUTPUT_TRANSFORM_NORMAL)
        return fail(ErrorKind::unavailable,
                    "the screen is rotated or mirrored, which computer control does not support on this desktop");

    FrameState state;
    Owned<zwlr_screencopy_frame_v1> frame(
        zwlr_screencopy_manager_v1_capture_output(session_->screencopy(), 0, (*it)->proxy.get()));
    zwlr_screencopy_frame_v1_add_listener(frame.get(), &frame_listener, &state);
    if (auto r = session_->dispatch_until([&] { return state.has_buffer || state.failed; }, frame_time); !r)
        return r;
    if (state.failed) return fail(ErrorKind::refused, "the compositor refused to copy the screen");
    const auto order = shm_order(state.format);
    if (!order) return fail(ErrorKind::unavailable, "the compositor copies the screen in an unknown pixel format");
    const auto bytes = shm_frame_bytes(state.width, state.height, state.stride);
    if (!bytes) return bytes.failure();
    if (!buffer_ || !buffer_->fits(state)) {
        buffer_.reset();
        auto b = ShmBuffer::create(session_->shm(), state.format, state.width, state.height, state.stride, *bytes);
        if (!b) return b.failure();
        buffer_ = std::move(*b);
    }
    zwlr_screencopy_frame_v1_copy(frame.get(), buffer_->get());
    if (auto r = session_->dispatch_until([&] { return state.ready || state.failed; }, frame_time); !r) return r;
    if (state.failed) return fail(ErrorKind::unavailable, "the compositor could not copy the screen");
    into.reshape(state.width, state.height);
    shm_to_rgba(buffer_->pixels(), state.stride, *order, state.y_invert, into);
    return {};
}

}  // namespace tarvin::control::wlr
