#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/result.h"

struct pw_context;
struct pw_core;
struct pw_stream;
struct pw_thread_loop;
struct spa_source;

namespace tarvin::portaltest {

struct FrameSize {
    std::uint32_t width, height;
};

// The colour a producer paints every frame of a size with (R, G, B), so that a picture read
// with the wrong size or from a stale buffer shows it.
std::array<std::uint8_t, 3> colour_of(FrameSize size);

// How a producer describes its frames' place in the buffer.
enum class Chunk {
    honest,
    short_stride,    // a stride narrower than a row
    offset_past_end, // a picture whose rows run past the buffer's end
    short_size,      // fewer bytes than the rows hold
};

// A video source of its own on the session's PipeWire daemon (BGRx in shared memory, driven by
// its own timer), as a compositor's screen cast is. With more than one size it renegotiates its
// format, moving to the next size every `switch_every`, while frames flow.
class VideoProducer {
public:
    static Result<std::unique_ptr<VideoProducer>> start(std::vector<FrameSize> sizes,
                                                        std::chrono::milliseconds switch_every,
                                                        Chunk chunk = Chunk::honest);
    ~VideoProducer();
    VideoProducer(const VideoProducer&) = delete;
    VideoProducer& operator=(const VideoProducer&) = delete;

    std::uint32_t node() const { return node_; }
    // How many formats the stream has been given, the first one included.
    int formats() const;

private:
    struct Callbacks;
    VideoProducer() = default;
    void paint();
    void switch_size();

    std::vector<FrameSize> sizes_;
    std::size_t next_ = 0;
    Chunk chunk_ = Chunk::honest;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_source* frame_timer_ = nullptr;
    spa_source* switch_timer_ = nullptr;
    std::unique_ptr<Callbacks> callbacks_;
    std::uint32_t node_ = 0;
    // Guarded by the thread loop's lock.
    FrameSize format_{0, 0};
    int formats_ = 0;
};

}  // namespace tarvin::portaltest
