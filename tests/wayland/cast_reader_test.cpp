// The screen cast reader against a producer stream on the session's own PipeWire daemon: a
// stream that changes its frame size while pictures are read (as when the person changes the
// shared monitor's resolution or rotates it), and producers whose buffers misdescribe their
// pictures.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "control/platform/wayland/portal/cast_reader.h"
#include "tests/wayland/support/video_producer.h"

namespace tarvin::control::portal {
namespace {

using namespace tarvin::portaltest;
using namespace std::chrono_literals;

// A connection to the daemon, as the portal hands one over.
int connect_to_daemon() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = std::string(runtime ? runtime : "") + "/pipewire-0";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<CastReader> read_from(const VideoProducer& producer) {
    const int fd = connect_to_daemon();
    EXPECT_GE(fd, 0) << "no PipeWire daemon in XDG_RUNTIME_DIR";
    if (fd < 0) return nullptr;
    auto reader = CastReader::open(fd, producer.node());
    EXPECT_TRUE(reader) << reader.error();
    return reader ? std::move(*reader) : nullptr;
}

// Every pixel has the colour its producer paints a frame of that size with.
::testing::AssertionResult painted_for_its_size(const Image& img) {
    const auto want = colour_of({img.width, img.height});
    for (std::uint32_t y = 0; y < img.height; ++y) {
        const std::uint8_t* p = img.row(y);
        for (std::uint32_t x = 0; x < img.width; ++x, p += 4)
            if (p[0] != want[0] || p[1] != want[1] || p[2] != want[2] || p[3] != 0xFF)
                return ::testing::AssertionFailure() << img.width << "x" << img.height << " picture has (" << int(p[0])
                                                     << "," << int(p[1]) << "," << int(p[2]) << ") at " << x << ","
                                                     << y;
    }
    return ::testing::AssertionSuccess();
}

// The reader once held the newest buffer across a renegotiation, when PipeWire frees the old
// buffers: it then read freed memory and queued a freed buffer back.
TEST(CastReaderTest, PicturesStayWholeWhileTheStreamChangesSizeManyTimesASecond) {
    const std::vector<FrameSize> sizes = {{320, 200}, {200, 320}, {480, 270}, {64, 48}};
    auto producer = VideoProducer::start(sizes, 70ms);
    ASSERT_TRUE(producer) << producer.error();
    auto reader = read_from(**producer);
    ASSERT_NE(reader, nullptr);

    std::set<std::uint32_t> widths;
    Image img;
    int pictures = 0;
    const auto until = std::chrono::steady_clock::now() + 4s;
    while (std::chrono::steady_clock::now() < until) {
        auto r = reader->frame(img, 2s);
        ASSERT_TRUE(r) << r.error();
        ASSERT_TRUE(painted_for_its_size(img));
        widths.insert(img.width);
        ++pictures;
    }
    EXPECT_GE((*producer)->formats(), 20) << "the producer renegotiated too seldom to tell";
    EXPECT_EQ(widths.size(), sizes.size()) << "pictures of only some sizes arrived in " << pictures;
}

// A buffer whose chunk says the picture lies outside what it holds is never read: the reader
// waits for a picture it can read instead.
TEST(CastReaderTest, AChunkThatDoesNotHoldTheWholePictureIsNotRead) {
    const struct {
        Chunk chunk;
        const char* what;
    } cases[] = {
        {Chunk::short_stride, "a stride narrower than a row"},
        {Chunk::offset_past_end, "rows past the buffer's end"},
        {Chunk::short_size, "a size short of the rows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto producer = VideoProducer::start({{320, 200}}, 0ms, c.chunk);
        ASSERT_TRUE(producer) << producer.error();
        auto reader = read_from(**producer);
        ASSERT_NE(reader, nullptr);
        Image img;
        auto r = reader->frame(img, 1500ms);
        EXPECT_FALSE(r) << "read a " << img.width << "x" << img.height << " picture";
        EXPECT_FALSE(reader->ended());
    }
}

// The control case of the one above: the same producer, describing its pictures truly.
TEST(CastReaderTest, AnHonestProducersPictureIsRead) {
    auto producer = VideoProducer::start({{320, 200}}, 0ms);
    ASSERT_TRUE(producer) << producer.error();
    auto reader = read_from(**producer);
    ASSERT_NE(reader, nullptr);
    Image img;
    auto r = reader->frame(img, 5s);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(img.width, 320u);
    EXPECT_EQ(img.height, 200u);
    EXPECT_TRUE(painted_for_its_size(img));
}

}  // namespace
}  // namespace tarvin::control::portal
