/*
 * Reads screen-cast frames from a PipeWire node over a given descriptor and converts the newest
 * one to RGBA on request. open() builds a thread loop, context, core and stream, then offers the
 * 32-bit raw video formats; PipeWire's thread calls format_changed, buffer_removed and process
 * with the loop's lock held. process keeps at most one dequeued picture in held_ and gives every
 * other buffer back, and frame() waits on the loop's signal until one is there. Each accessor
 * takes the loop's lock, because held_, the format fields, cursor_ and ended_ are written on
 * PipeWire's thread.
 */
#include "control/platform/wayland/portal/cast_reader.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <unistd.h>

#include <mutex>

namespace tarvin::control::portal {

namespace {

// Room for the cursor header, the bitmap header and a w by h bitmap of 4 bytes a pixel: 64 by 64
// adds 16384 bytes.
constexpr std::uint32_t cursor_meta_size(std::uint32_t w, std::uint32_t h) {
    return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + w * h * 4;
}

// Copies one frame of a 32-bit format into RGBA with opaque alpha.
void to_rgba(const std::uint8_t* src, std::int32_t stride, std::uint32_t format, Image& into) {
    // Only two byte orders are told apart: the BGR formats swap bytes 0 and 2, and every other
    // format is copied as RGB. The fourth input byte is ignored and alpha is set to 255.
    const bool bgr = format == SPA_VIDEO_FORMAT_BGRx || format == SPA_VIDEO_FORMAT_BGRA;
    for (std::uint32_t y = 0; y < into.height; ++y) {
        // Widened before multiplying, so that y times stride is computed in 64 bits rather than in
        // 32.
        const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * stride;
        std::uint8_t* out = into.row(y);
        for (std::uint32_t x = 0; x < into.width; ++x, in += 4, out += 4) {
            out[0] = bgr ? in[2] : in[0];
            out[1] = in[1];
            out[2] = bgr ? in[0] : in[2];
            out[3] = 0xFF;
        }
    }
}

}  // namespace

struct CastReader::Callbacks {
    // Heap-held and kept for the stream's lifetime, since the stream keeps pointers to listener
    // and events; each callback reaches the reader through self.
    CastReader* self = nullptr;
    spa_hook listener{};
    pw_stream_events events{};
};

CastReader::CastReader() = default;

Result<std::unique_ptr<CastReader>> CastReader::open(int fd, std::uint32_t node) {
    static std::once_flag initialized;
    // pw_init runs once per process, however many readers are opened and from whichever thread
    // opens first.
    std::call_once(initialized, [] { pw_init(nullptr, nullptr); });

    auto r = std::unique_ptr<CastReader>(new CastReader());
    r->loop_ = pw_thread_loop_new("tarvin-cast", nullptr);
    if (!r->loop_) {
        ::close(fd);
        return fail(ErrorKind::unavailable, "cannot make the screen cast's thread");
    }
    r->context_ = pw_context_new(pw_thread_loop_get_loop(r->loop_), nullptr, 0);
    if (!r->context_ || pw_thread_loop_start(r->loop_) < 0) {
        ::close(fd);
        return fail(ErrorKind::unavailable, "cannot start the screen cast's thread");
    }

    // The loop's thread is already running, so the core, stream and listener are set up under its
    // lock, keeping callbacks from running on half-built state.
    pw_thread_loop_lock(r->loop_);
    r->core_ = pw_context_connect_fd(r->context_, fd, nullptr, 0);
    if (!r->core_) {
        // Unlocked before returning, because the dropped reader's destructor then stops the loop's
        // thread.
        pw_thread_loop_unlock(r->loop_);
        return fail(ErrorKind::unavailable, "cannot connect to the screen cast");
    }
    r->stream_ = pw_stream_new(r->core_, "tarvin-capture",
                               pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                 PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!r->stream_) {
        pw_thread_loop_unlock(r->loop_);
        return fail(ErrorKind::unavailable, "cannot make the screen cast stream");
    }

    r->callbacks_ = std::make_unique<Callbacks>();
    Callbacks& cb = *r->callbacks_;
    cb.self = r.get();
    cb.events.version = PW_VERSION_STREAM_EVENTS;
    cb.events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char*) {
        auto* self = static_cast<Callbacks*>(data)->self;
        // Error and unconnected both end the cast for good. The signal wakes a waiting frame(), so
        // it fails as lost rather than timing out.
        if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
            self->ended_ = true;
            pw_thread_loop_signal(self->loop_, false);
        }
    };
    cb.events.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
        auto* self = static_cast<Callbacks*>(data)->self;
        // Other params are ignored. A cleared or unparsable format sets the size to 0, so
        // picture_in rejects every buffer until a valid format arrives.
        if (id != SPA_PARAM_Format) return;
        spa_video_info_raw info{};
        if (!param || spa_format_video_raw_parse(param, &info) < 0) {
            self->format_changed(SPA_VIDEO_FORMAT_UNKNOWN, 0, 0);
            return;
        }
        self->format_changed(info.format, info.size.width, info.size.height);

        // Frames in memory we can read, a header, and the cursor as metadata. One buffer stays
        // held as the newest frame; with few buffers the compositor ran short and stopped
        // sending frames now and then, so it gets plenty.
        std::uint8_t buffer[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod* params[3];
        // Asks for 8 buffers, accepting 4 to 16, each with one data block in process memory or a
        // memfd.
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(8, 4, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
        params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
            SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
        // Cursor metadata is sized by default for a 64 by 64 bitmap and may range from 1 by 1 up
        // to 512 by 512.
        params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
            SPA_PARAM_META_size,
            SPA_POD_CHOICE_RANGE_Int(cursor_meta_size(64, 64), cursor_meta_size(1, 1), cursor_meta_size(512, 512))));
        pw_stream_update_params(self->stream_, params, 3);
    };
    cb.events.remove_buffer = [](void* data, pw_buffer* b) { static_cast<Callbacks*>(data)->self->buffer_removed(b); };
    cb.events.process = [](void* data) { static_cast<Callbacks*>(data)->self->process(); };
    pw_stream_add_listener(r->stream_, &cb.listener, &cb.events, &cb);

    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    // Defaults of 1920 by 1080 at 30 frames a second, with wide ranges, so the node's own size and
    // rate fit.
    spa_rectangle size_default{1920, 1080}, size_min{1, 1}, size_max{16384, 16384};
    spa_fraction rate_default{30, 1}, rate_min{0, 1}, rate_max{1000, 1};
    const spa_pod* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size_default, &size_min, &size_max),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate_default, &rate_min, &rate_max)));
    const int rc = pw_stream_connect(r->stream_, PW_DIRECTION_INPUT, node,
                                     static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                                     &format, 1);
    pw_thread_loop_unlock(r->loop_);
    if (rc < 0) return fail(ErrorKind::unavailable, "cannot connect to the screen cast stream");
    return r;
}

CastReader::~CastReader() {
    // The loop stops first, so no callback runs while the stream and the held buffer are taken
    // down.
    if (loop_) pw_thread_loop_stop(loop_);
    if (stream_) {
        // The held buffer is queued back to its stream before the stream is destroyed.
        if (held_.buffer) pw_stream_queue_buffer(stream_, held_.buffer);
        pw_stream_destroy(stream_);
    }
    if (core_) pw_core_disconnect(core_);
    if (context_) pw_context_destroy(context_);
    if (loop_) pw_thread_loop_destroy(loop_);
}

// On PipeWire's thread, with the loop's lock held. A new format comes with new buffers: the
// held one belonged to the old format and is about to be freed, so it is not given back.
void CastReader::format_changed(std::uint32_t format, std::uint32_t width, std::uint32_t height) {
    // Dropping held_ also makes frame() wait for a picture in the new size.
    held_ = {};
    format_ = format;
    width_ = width;
    height_ = height;
}

// On PipeWire's thread, with the loop's lock held.
void CastReader::buffer_removed(pw_buffer* buffer) {
    // Otherwise held_ would keep pointing into a buffer the stream is removing.
    if (held_.buffer == buffer) held_ = {};
}

// Where the buffer's picture is, when it holds a whole one of the current format: buffers
// that carry only a cursor move, corrupted ones, and ones whose chunk puts rows outside the
// buffer or beyond the bytes it says it filled are not pictures.
std::optional<CastReader::Held> CastReader::picture_in(pw_buffer* buffer) const {
    const spa_buffer* sb = buffer->buffer;
    auto* header = static_cast<spa_meta_header*>(spa_buffer_find_meta_data(sb, SPA_META_Header, sizeof(spa_meta_header)));
    // The header is optional; only a header that is present and flagged corrupted rejects the
    // buffer.
    if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) return std::nullopt;
    if (sb->n_datas == 0 || !sb->datas[0].data || !sb->datas[0].chunk || width_ == 0 || height_ == 0)
        return std::nullopt;
    const spa_data& d = sb->datas[0];
    // Read once: the chunk is in memory the producer shares.
    const spa_chunk chunk = *d.chunk;
    if (chunk.size == 0 || (chunk.flags & SPA_CHUNK_FLAG_CORRUPTED)) return std::nullopt;
    const std::int64_t row = std::int64_t{width_} * 4;
    // A row is width times 4 bytes, and a stride of 0 is taken to mean tightly packed rows.
    const std::int64_t stride = chunk.stride != 0 ? chunk.stride : row;
    if (stride < row || stride > INT32_MAX) return std::nullopt;
    // The bytes from the first row's start to the last row's end: at 1920 by 1080 with a 7680-byte
    // stride, 1079 × 7680 + 7680 = 8294400. It must fit both the filled size and the room after
    // the offset, and the room is computed by subtraction so the check cannot overflow.
    const auto span = static_cast<std::uint64_t>((std::int64_t{height_} - 1) * stride + row);
    if (span > chunk.size || chunk.offset > d.maxsize || span > d.maxsize - chunk.offset) return std::nullopt;
    return Held{buffer, static_cast<const std::uint8_t*>(d.data) + chunk.offset, static_cast<std::int32_t>(stride)};
}

// On PipeWire's thread, with the loop's lock held.
void CastReader::process() {
    while (pw_buffer* b = pw_stream_dequeue_buffer(stream_)) {
        // The cursor is read from every buffer, pictures or not, so a buffer that only moves the
        // cursor still updates cursor().
        auto* cursor = static_cast<spa_meta_cursor*>(spa_buffer_find_meta_data(b->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
        if (cursor && spa_meta_cursor_is_valid(cursor))
            cursor_ = PointF{static_cast<double>(cursor->position.x), static_cast<double>(cursor->position.y)};
        const auto picture = picture_in(b);
        if (!picture) {
            // Buffers that are not pictures go straight back, so the producer does not run short.
            pw_stream_queue_buffer(stream_, b);
            continue;
        }
        // The previous picture is given back only once a newer one is in hand, so at most one
        // buffer stays held.
        if (held_.buffer) pw_stream_queue_buffer(stream_, held_.buffer);
        held_ = *picture;
        pw_thread_loop_signal(loop_, false);
    }
}

Result<void> CastReader::frame(Image& into, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    pw_thread_loop_lock(loop_);
    while (!held_.buffer && !ended_ && std::chrono::steady_clock::now() < deadline) pw_thread_loop_timed_wait(loop_, 1);
    if (!held_.buffer) {
        // A held picture is returned even after the cast has ended; only with none held does the
        // end count as lost.
        const bool ended = ended_;
        pw_thread_loop_unlock(loop_);
        return ended ? fail(ErrorKind::lost, "the screen cast has ended")
                     : fail(ErrorKind::timed_out, "the screen cast sent no picture");
    }
    // Checked against this format when it arrived; a new format would have let it go.
    into.reshape(width_, height_);
    // Converted while the lock is held, so process cannot give the buffer back while its rows are
    // read.
    to_rgba(held_.first_row, held_.stride, format_, into);
    pw_thread_loop_unlock(loop_);
    return {};
}

std::optional<PointF> CastReader::cursor() const {
    // Nothing until some buffer carried valid cursor metadata; after that, the last position seen
    // stays.
    pw_thread_loop_lock(loop_);
    const auto c = cursor_;
    pw_thread_loop_unlock(loop_);
    return c;
}

std::uint32_t CastReader::width() const {
    pw_thread_loop_lock(loop_);
    // 0 before a format is agreed or after an unparsable one.
    const auto w = width_;
    pw_thread_loop_unlock(loop_);
    return w;
}

bool CastReader::ended() const {
    pw_thread_loop_lock(loop_);
    const bool e = ended_;
    pw_thread_loop_unlock(loop_);
    return e;
}

}  // namespace tarvin::control::portal
