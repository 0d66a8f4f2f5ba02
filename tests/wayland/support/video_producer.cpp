#include "tests/wayland/support/video_producer.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <array>
#include <cstring>

namespace tarvin::portaltest {

std::array<std::uint8_t, 3> colour_of(FrameSize size) {
    return {static_cast<std::uint8_t>(size.width * 7), static_cast<std::uint8_t>(size.height * 13),
            static_cast<std::uint8_t>(0x40 + (size.width ^ size.height) % 0x80)};
}

namespace {

const spa_pod* format_of(spa_pod_builder& b, FrameSize size) {
    spa_rectangle rect{size.width, size.height};
    spa_fraction rate{60, 1};
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&rect),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
}

timespec as_timespec(std::chrono::milliseconds ms) {
    return {static_cast<time_t>(ms.count() / 1000), static_cast<long>(ms.count() % 1000) * 1'000'000};
}

}  // namespace

struct VideoProducer::Callbacks {
    VideoProducer* self = nullptr;
    spa_hook listener{};
    pw_stream_events events{};
    bool settled = false;
};

Result<std::unique_ptr<VideoProducer>> VideoProducer::start(std::vector<FrameSize> sizes,
                                                            std::chrono::milliseconds switch_every, Chunk chunk) {
    pw_init(nullptr, nullptr);
    auto p = std::unique_ptr<VideoProducer>(new VideoProducer());
    p->sizes_ = std::move(sizes);
    p->chunk_ = chunk;
    p->loop_ = pw_thread_loop_new("test-producer", nullptr);
    if (!p->loop_) return fail(ErrorKind::unavailable, "cannot make the producer's thread");
    p->context_ = pw_context_new(pw_thread_loop_get_loop(p->loop_), nullptr, 0);
    if (!p->context_ || pw_thread_loop_start(p->loop_) < 0) return fail(ErrorKind::unavailable, "cannot start the producer's thread");

    pw_thread_loop_lock(p->loop_);
    p->core_ = pw_context_connect(p->context_, nullptr, 0);
    if (!p->core_) {
        pw_thread_loop_unlock(p->loop_);
        return fail(ErrorKind::unavailable, "cannot connect to PipeWire");
    }
    p->stream_ = pw_stream_new(p->core_, "test-producer",
                               pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", nullptr));
    p->callbacks_ = std::make_unique<Callbacks>();
    Callbacks& cb = *p->callbacks_;
    cb.self = p.get();
    cb.events.version = PW_VERSION_STREAM_EVENTS;
    cb.events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char*) {
        auto& cb = *static_cast<Callbacks*>(data);
        if (state != PW_STREAM_STATE_CONNECTING) {
            cb.settled = true;
            pw_thread_loop_signal(cb.self->loop_, false);
        }
    };
    cb.events.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
        auto* self = static_cast<Callbacks*>(data)->self;
        if (id != SPA_PARAM_Format || !param) return;
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0) return;
        self->format_ = {info.size.width, info.size.height};
        ++self->formats_;
        const int stride = static_cast<int>(info.size.width * 4);
        std::uint8_t buffer[256];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod* buffers = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(8, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
            SPA_POD_Int(stride * static_cast<int>(info.size.height)), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
        pw_stream_update_params(self->stream_, &buffers, 1);
    };
    cb.events.process = [](void* data) { static_cast<Callbacks*>(data)->self->paint(); };
    pw_stream_add_listener(p->stream_, &cb.listener, &cb.events, &cb);

    std::uint8_t buffer[256];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* format = format_of(b, p->sizes_.front());
    const int rc = pw_stream_connect(p->stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                                     static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS),
                                     &format, 1);
    while (rc >= 0 && !cb.settled) {
        if (pw_thread_loop_timed_wait(p->loop_, 10) != 0) break;
    }
    p->node_ = pw_stream_get_node_id(p->stream_);

    pw_loop* loop = pw_thread_loop_get_loop(p->loop_);
    p->frame_timer_ = pw_loop_add_timer(
        loop, [](void* data, std::uint64_t) { pw_stream_trigger_process(static_cast<VideoProducer*>(data)->stream_); },
        p.get());
    auto frame_every = as_timespec(std::chrono::milliseconds(16));
    pw_loop_update_timer(loop, p->frame_timer_, &frame_every, &frame_every, false);
    if (p->sizes_.size() > 1) {
        p->switch_timer_ = pw_loop_add_timer(
            loop, [](void* data, std::uint64_t) { static_cast<VideoProducer*>(data)->switch_size(); }, p.get());
        auto every = as_timespec(switch_every);
        pw_loop_update_timer(loop, p->switch_timer_, &every, &every, false);
    }
    pw_thread_loop_unlock(p->loop_);
    if (rc < 0 || !cb.settled || p->node_ == SPA_ID_INVALID) return fail(ErrorKind::unavailable, "the producer's stream did not start");
    return p;
}

VideoProducer::~VideoProducer() {
    if (loop_) pw_thread_loop_stop(loop_);
    pw_loop* loop = loop_ ? pw_thread_loop_get_loop(loop_) : nullptr;
    if (frame_timer_) pw_loop_destroy_source(loop, frame_timer_);
    if (switch_timer_) pw_loop_destroy_source(loop, switch_timer_);
    if (stream_) pw_stream_destroy(stream_);
    if (core_) pw_core_disconnect(core_);
    if (context_) pw_context_destroy(context_);
    if (loop_) pw_thread_loop_destroy(loop_);
}

int VideoProducer::formats() const {
    pw_thread_loop_lock(loop_);
    const int n = formats_;
    pw_thread_loop_unlock(loop_);
    return n;
}

// On PipeWire's thread.
void VideoProducer::switch_size() {
    next_ = (next_ + 1) % sizes_.size();
    std::uint8_t buffer[256];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* format = format_of(b, sizes_[next_]);
    pw_stream_update_params(stream_, &format, 1);
}

// On PipeWire's thread: one frame of the current size in its colour.
void VideoProducer::paint() {
    pw_buffer* b = pw_stream_dequeue_buffer(stream_);
    if (!b) return;
    spa_data& d = b->buffer->datas[0];
    const std::uint32_t stride = format_.width * 4;
    const std::uint32_t size = stride * format_.height;
    if (!d.data || !d.chunk || size == 0 || size > d.maxsize) {
        if (d.chunk) d.chunk->size = 0;
        pw_stream_queue_buffer(stream_, b);
        return;
    }
    const auto rgb = colour_of(format_);
    const std::uint8_t bgrx[4] = {rgb[2], rgb[1], rgb[0], 0};
    auto* pixels = static_cast<std::uint8_t*>(d.data);
    for (std::uint32_t i = 0; i < size; i += 4) std::memcpy(pixels + i, bgrx, 4);
    d.chunk->offset = 0;
    d.chunk->size = size;
    d.chunk->stride = static_cast<std::int32_t>(stride);
    d.chunk->flags = 0;
    switch (chunk_) {
        case Chunk::honest: break;
        case Chunk::short_stride: d.chunk->stride = static_cast<std::int32_t>(stride - 4); break;
        case Chunk::offset_past_end: d.chunk->offset = d.maxsize - stride; break;
        case Chunk::short_size: d.chunk->size = size / 2; break;
    }
    pw_stream_queue_buffer(stream_, b);
}

}  // namespace tarvin::portaltest
