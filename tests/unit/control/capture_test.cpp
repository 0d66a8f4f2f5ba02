/*
 * Tests the screenshot pipeline step by step and then as a whole: converting rows into RGBA,
 * painting the mask over windows, choosing the shot size, resizing, JPEG encoding and the grab
 * that chains them. Resizing is compared against a floating-point triangle filter, and the two
 * resize kernels are compared with each other. JPEG output must match libjpeg's byte for byte, and
 * the threaded ShotEncoder must match a single-threaded run. The grab tests use fake screen and
 * accessibility objects to check which display is chosen, how windows are masked and scaled, and
 * how errors pass through.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include "control/capture/grab.h"
#include "control/capture/jpeg.h"
#include "control/capture/mask.h"
#include "control/capture/pixel_rows.h"
#include "control/capture/resize.h"
#include "control/capture/shot_encoder.h"
#include "base/base64.h"
#include "tests/unit/control/fakes.h"

namespace tarvin::control {
namespace {

using testing::FakeAccess;
using testing::FakeScreen;

// Sets every byte, alpha included, to the same value.
Image filled(std::uint32_t w, std::uint32_t h, std::uint8_t v) {
    Image img;
    img.reshape(w, h);
    std::memset(img.rgba.data(), v, img.rgba.size());
    return img;
}

// A pixel counts as masked only if all four bytes, alpha included, equal mask_rgba.
bool masked(const Image& img, std::uint32_t x, std::uint32_t y) {
    return std::memcmp(img.row(y) + x * 4, mask_rgba, 4) == 0;
}

// The painted area as (x0, y0, x1, y1), or nothing when no pixel is painted.
std::optional<std::array<std::uint32_t, 4>> painted(const Image& img) {
    // The box is half-open: the window {2, 3, 4, 5} fills x 2..5 and y 3..7 and comes out as {2,
    // 3, 6, 8}.
    std::optional<std::array<std::uint32_t, 4>> box;
    for (std::uint32_t y = 0; y < img.height; ++y)
        for (std::uint32_t x = 0; x < img.width; ++x) {
            if (!masked(img, x, y)) continue;
            if (!box) box = std::array<std::uint32_t, 4>{x, y, x + 1, y + 1};
            auto& b = *box;
            b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
        }
    return box;
}

// Rows of every length up to a few vector widths, so that the vector body and its tail both run;
// the unused byte never reaches the picture, which is always opaque.
TEST(PixelRows, TurnFourByteOrdersIntoOpaqueRgba) {
    using Row = void (*)(const std::uint8_t*, std::uint8_t*, std::uint32_t);
    const struct {
        Row row;
        int r, g, b;  // where each channel sits in a source pixel
    } orders[] = {{bgrx_row_to_rgba, 2, 1, 0}, {rgbx_row_to_rgba, 0, 1, 2}};
    for (const auto& order : orders) {
        for (std::uint32_t n = 0; n <= 37; ++n) {
            // The destination has four spare bytes set to 7, so any write past n pixels shows up.
            std::vector<std::uint8_t> src(std::size_t{n} * 4), dst(std::size_t{n} * 4 + 4, 7);
            // 37 is odd, so i * 37 modulo 256 differs for each of the at most 148 source bytes,
            // and a swapped channel cannot match by accident.
            for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 37 + 11);
            order.row(src.data(), dst.data(), n);
            for (std::uint32_t x = 0; x < n; ++x) {
                const std::uint8_t* s = &src[std::size_t{x} * 4];
                const std::uint8_t* d = &dst[std::size_t{x} * 4];
                ASSERT_EQ(d[0], s[order.r]) << "pixel " << x << " of " << n;
                ASSERT_EQ(d[1], s[order.g]) << "pixel " << x << " of " << n;
                ASSERT_EQ(d[2], s[order.b]) << "pixel " << x << " of " << n;
                ASSERT_EQ(d[3], 255) << "pixel " << x << " of " << n;
            }
            EXPECT_EQ(dst[std::size_t{n} * 4], 7) << "nothing is written past the row of " << n;
        }
    }
}

// Windows are in desktop coordinates and the display's origin is (ox, oy), so {105, 52, 3, 3} on a
// display at (100, 50) paints {5, 2, 8, 5}.
TEST(PaintMask, ClipsToTheDisplay) {
    using Box = std::optional<std::array<std::uint32_t, 4>>;
    const struct {
        const char* what;
        std::int32_t ox, oy;
        Rect window;
        Box want;
    } cases[] = {
        {"inside", 0, 0, {2, 3, 4, 5}, Box{{2, 3, 6, 8}}},
        {"half off the left and top", 0, 0, {-5, -2, 8, 4}, Box{{0, 0, 3, 2}}},
        {"half off the right and bottom", 0, 0, {18, 8, 10, 10}, Box{{18, 8, 20, 10}}},
        {"covering everything", 0, 0, {-100, -100, 1000, 1000}, Box{{0, 0, 20, 10}}},
        {"on a display to the right", 0, 0, {20, 0, 100, 10}, std::nullopt},
        {"on a display above", 0, 0, {0, -10, 20, 10}, std::nullopt},
        {"a display at an offset", 100, 50, {105, 52, 3, 3}, Box{{5, 2, 8, 5}}},
        {"the main display seen from one at an offset", 100, 50, {0, 0, 100, 50}, std::nullopt},
        {"empty", 0, 0, {5, 5, 0, 4}, std::nullopt},
        {"negative size", 0, 0, {5, 5, -3, 4}, std::nullopt},
        {"extreme values", 0, 0, {2147483647, 2147483647, 2147483647, 2147483647}, std::nullopt},
        {"extreme values, negative", 0, 0, {-2147483647 - 1, 0, 2147483647, 3}, std::nullopt},
    };
    for (const auto& c : cases) {
        Image img = filled(20, 10, 0xFF);
        const Rect windows[] = {c.window};
        paint_mask(img, c.ox, c.oy, windows);
        EXPECT_EQ(painted(img), c.want) << c.what;
    }
}

// Height keeps the aspect ratio, is rounded, and is never below 1: 100000 x 2 gives 1280 x 0.0256,
// which comes out as 1.
TEST(ShotSize, ScalesDownToAtMost1280Wide) {
    const struct {
        std::uint32_t w, h, out_w, out_h;
    } cases[] = {
        {2880, 1800, 1280, 800}, {5120, 2880, 1280, 720}, {1920, 1080, 1280, 720}, {1280, 1024, 1280, 1024},
        {800, 600, 800, 600},    {3000, 1, 1280, 1},      {1281, 1, 1280, 1},      {2560, 3, 1280, 2},  // 1.5 rounds up
        {100000, 2, 1280, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shot_size(c.w, c.h), std::make_pair(c.out_w, c.out_h)) << c.w << " x " << c.h;
    }
}

// A straightforward floating-point triangle filter, one axis at a time, as the reference.
std::vector<double> reference_axis(const std::vector<double>& in, std::size_t count, std::size_t stride_in,
                                   std::size_t lines, std::size_t line_stride, std::size_t out_count) {
    std::vector<double> out(out_count * lines);
    // Input pixels per output pixel. The tent is at least one input pixel wide, so enlarging
    // interpolates between neighbours and shrinking averages over about `scale` pixels on each
    // side.
    const double scale = static_cast<double>(count) / out_count;
    const double support = std::max(scale, 1.0);
    for (std::size_t line = 0; line < lines; ++line)
        for (std::size_t i = 0; i < out_count; ++i) {
            // The output pixel's centre in input coordinates, compared with input centres at j +
            // 0.5.
            const double centre = (i + 0.5) * scale;
            double sum = 0, acc = 0;
            for (std::size_t j = 0; j < count; ++j) {
                const double w = std::max(0.0, 1.0 - std::abs((j + 0.5 - centre) / support));
                sum += w;
                // The two strides let the same loop walk rows (step 1) or columns (step of a row).
                acc += w * in[line * line_stride + j * stride_in];
            }
            // Dividing by the summed weights makes the weights add up to one, edges included.
            out[line * out_count + i] = acc / sum;
        }
    return out;
}

Image reference_resize(const Image& src, std::uint32_t ow, std::uint32_t oh) {
    Image out;
    out.reshape(ow, oh);
    for (int c = 0; c < 3; ++c) {
        std::vector<double> plane(std::size_t{src.width} * src.height);
        // Only the three colour channels are built and compared; alpha is not checked by these
        // tests.
        for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = src.rgba[i * 4 + c];
        // Horizontal: lines are rows. Vertical: lines are the new columns.
        const auto h = reference_axis(plane, src.width, 1, src.height, src.width, ow);
        // The input `h` is laid out row by row with `ow` values a row, so each of the `ow` columns
        // is a line with step `ow`.
        const auto v = reference_axis(h, src.height, ow, ow, 1, oh);  // v[x * oh + y]
        for (std::uint32_t y = 0; y < oh; ++y)
            for (std::uint32_t x = 0; x < ow; ++x)
                out.rgba[(std::size_t{y} * ow + x) * 4 + c] = static_cast<std::uint8_t>(std::lround(v[x * oh + y]));
    }
    return out;
}

TEST(Resize, MatchesAFloatingPointTriangleFilterWithinOneLevel) {
    // Fixed seeds keep the noise, and so any failure, the same from run to run.
    std::mt19937 random(7);
    const struct {
        std::uint32_t w, h, ow, oh;
    } sizes[] = {{90, 56, 40, 25}, {64, 48, 64, 48}, {301, 7, 128, 3}, {37, 91, 13, 40},
                 {3000, 1, 1280, 1}, {50, 50, 1, 1}, {45, 20, 20, 20}};
    for (auto kernels : {Resizer::Kernels::fastest, Resizer::Kernels::portable}) {
        Resizer resizer(kernels);
        for (const auto& s : sizes) {
            Image src;
            src.reshape(s.w, s.h);
            // Noise over gradients and hard edges: the cases where rounding differs most.
            for (std::uint32_t y = 0; y < s.h; ++y)
                for (std::uint32_t x = 0; x < s.w; ++x)
                    for (int c = 0; c < 4; ++c) {
                        // Channel 0 is a horizontal ramp, channel 1 a checkerboard of 3 x 2 cells,
                        // the rest mid grey, all with noise of ±20 clamped to 0..255.
                        const int base = c == 0 ? (x * 255 / s.w) : c == 1 ? ((x / 3 + y / 2) % 2) * 255 : 128;
                        src.row(y)[x * 4 + c] = static_cast<std::uint8_t>(std::clamp<int>(base + int(random() % 41) - 20, 0, 255));
                    }
            Image got;
            resizer.resize(src, s.ow, s.oh, got);
            const Image want = reference_resize(src, s.ow, s.oh);
            ASSERT_EQ(got.width, s.ow);
            ASSERT_EQ(got.height, s.oh);
            int worst = 0;
            for (std::uint32_t y = 0; y < s.oh; ++y)
                for (std::uint32_t x = 0; x < s.ow; ++x)
                    for (int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::abs(got.row(y)[x * 4 + c] - want.row(y)[x * 4 + c]));
            // A difference of one level is allowed for rounding, since the resizer works in
            // integers and the reference in doubles.
            EXPECT_LE(worst, 1) << s.w << "x" << s.h << " -> " << s.ow << "x" << s.oh
                                << (kernels == Resizer::Kernels::portable ? " portable" : " fastest");
        }
    }
}

TEST(Resize, BothKernelsAgreeExactly) {
    // Scales of 2.25, 4 and 1.5 (5, 9 and 3 taps), a row whose end is not a group of four, and
    // rows whose bytes end part-way through a 64-byte step of the vertical pass.
    for (const auto& [w, ow] :
         {std::pair{2880u, 1280u}, {5120u, 1280u}, {1920u, 1280u}, {1283u, 97u}, {1291u, 640u}, {1301u, 1000u}}) {
        Image src;
        src.reshape(w, 40);
        // Seeded anew for each size so that each source picture does not depend on the order of
        // the sizes.
        std::mt19937 random(3);
        for (auto& b : src.rgba) b = static_cast<std::uint8_t>(random());
        Resizer fast(Resizer::Kernels::fastest), portable(Resizer::Kernels::portable);
        Image a, b;
        fast.resize(src, ow, 18, a);
        portable.resize(src, ow, 18, b);
        for (std::uint32_t y = 0; y < 18; ++y)
            for (std::uint32_t x = 0; x < ow; ++x)
                ASSERT_EQ(std::memcmp(a.row(y) + x * 4, b.row(y) + x * 4, 3), 0) << w << ": " << x << "," << y;
    }
}

// A picture with every kind of content the encoder meets: noise, gradients, hard edges.
Image noisy(std::uint32_t w, std::uint32_t h, unsigned seed) {
    Image img;
    img.reshape(w, h);
    std::mt19937 random(seed);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>((x / 7 + y / 5) % 2 * 200);
            p[2] = static_cast<std::uint8_t>(random());
            p[3] = 0xFF;
        }
    return img;
}

// libjpeg-turbo's own encoding with the encoder's choices: TurboJPEG's (4:2:0, the fast DCT
// below quality 96) and Huffman tables fitted to the picture by the library's statistics pass.
std::vector<unsigned char> libjpeg_fitted(const Image& img, int quality) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    // jpeg_mem_dest allocates the output buffer itself, so it is released with `free` after
    // copying.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = img.width;
    c.image_height = img.height;
    c.input_components = 4;
    // Four input bytes a pixel with the fourth ignored, as in the Image layout.
    c.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.dct_method = quality >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
    // Setting this turns on the statistics pass the comment above refers to.
    c.optimize_coding = TRUE;
    jpeg_start_compress(&c, TRUE);
    for (std::uint32_t y = 0; y < img.height; ++y) {
        // libjpeg takes rows as non-const pointers even though compression only reads them.
        JSAMPROW row = const_cast<JSAMPROW>(img.row(y));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// 8 x 8 blocks of black and white in turn with a few lone bright pixels: at quality 100 the
// largest DC steps and AC magnitudes, and runs of zeros longer than sixteen.
Image blocks_and_dots(std::uint32_t w, std::uint32_t h) {
    Image img = filled(w, h, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Besides the 8 x 8 checkerboard, every pixel where x is a multiple of 13 and y a
            // multiple of 11 is white.
            const bool white = (x / 8 + y / 8) % 2 != 0 || (x % 13 == 0 && y % 11 == 0);
            std::memset(img.row(y) + x * 4, white ? 0xFF : 0, 3);
        }
    return img;
}

TEST(Jpeg, EncodesByteForByteAsLibjpegWithFittedTablesAndAsksForRowsInOrder) {
    JpegEncoder encoder;
    // The cases cover a full-size shot, sizes that are not multiples of the block size, a single
    // pixel, quality 97 (above the DCT switch at 96), quality 100, and a flat picture.
    const std::tuple<Image, int> cases[] = {{noisy(1280, 800, 1), 72}, {noisy(333, 177, 2), 72}, {noisy(1, 1, 3), 72},
                                            {noisy(64, 17, 4), 97},    {blocks_and_dots(200, 120), 100},
                                            {filled(48, 32, 0x80), 72}};
    for (const auto& [img, quality] : cases) {
        const std::uint32_t w = img.width, h = img.height;
        std::vector<std::uint32_t> asked;
        // The callback gets the number of rows the encoder needs before it goes on; the counts
        // must never go down, and the last must be the whole height.
        auto got = encoder.encode_rgbx(img.rgba.data(), w, h, quality, [&](std::uint32_t rows) { asked.push_back(rows); });
        ASSERT_TRUE(got.ok()) << got.error();
        EXPECT_EQ(std::vector<unsigned char>(got->begin(), got->end()), libjpeg_fitted(img, quality))
            << w << "x" << h << " q" << quality;
        EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
        EXPECT_EQ(asked.back(), h);
    }
    // Null pixel data with zero width must give an error, not a picture.
    EXPECT_FALSE(encoder.encode_rgbx(nullptr, 0, 10, 72).ok());
}

TEST(ShotEncoder, MakesTheSamePictureOnTwoThreadsAsOnOne) {
    // Scaled to 1280 x 493: 31 bands, the last one short. Two pictures in turn, so that a row
    // read before it is made shows up as the other picture's.
    const Image pristine[] = {noisy(2597, 1000, 5), noisy(2597, 1000, 6)};
    std::vector<std::uint8_t> want[2];
    for (int i = 0; i < 2; ++i) {
        Image scaled;
        // The expected bytes come from the single-threaded path: resize, then one JpegEncoder at
        // shot_quality.
        Resizer().resize(pristine[i], 1280, 493, scaled);
        JpegEncoder one_thread;
        const auto bytes = one_thread.encode_rgbx(scaled.rgba.data(), 1280, 493, shot_quality);
        ASSERT_TRUE(bytes.ok());
        want[i].assign(bytes->begin(), bytes->end());
    }
    ShotEncoder encoder;
    for (int round = 0; round < 30; ++round) {  // the threads meet at different rows each time
        // Each round gets its own copy, so the source pictures are never handed to the encoder.
        Image frame = pristine[round % 2];
        auto got = encoder.encode(frame, 0, 0, {});
        ASSERT_TRUE(got.ok()) << got.error();
        ASSERT_EQ(std::vector<std::uint8_t>(got->bytes.begin(), got->bytes.end()), want[round % 2]) << "round " << round;
    }
}

struct Decoded {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
};

// The shot carries its JPEG as base64, so it is decoded to bytes and then to tightly packed RGB,
// where a pitch of 0 means width × 3.
Decoded decode_jpeg(const std::string& base64) {
    auto bytes = base64_decode(base64);
    EXPECT_TRUE(bytes.ok());
    Decoded d;
    tjhandle h = tjInitDecompress();
    int sub = 0, space = 0;
    EXPECT_EQ(tjDecompressHeader3(h, bytes->data(), bytes->size(), &d.w, &d.h, &sub, &space), 0);
    d.rgb.resize(std::size_t(d.w) * d.h * 3);
    EXPECT_EQ(tjDecompress2(h, bytes->data(), bytes->size(), d.rgb.data(), d.w, 0, d.h, TJPF_RGB, 0), 0);
    tjDestroy(h);
    return d;
}

TEST(Grab, CapturesTheMainDisplayMasksAndScales) {
    FakeScreen screen;
    // The main display, id 9, is the one that must be captured, even though another display comes
    // first in the list.
    screen.list = {{7, false, {-1440, 0, 1440, 900}}, {9, true, {0, 0, 1440, 900}}};
    FakeAccess access;
    // The left half of the main display is an app window (physical pixels); another one
    // sits wholly on the other display.
    const Rect windows[] = {{0, 0, 1440, 1800}, {-2000, 0, 300, 300}};
    auto g = grab(screen, access, windows);
    ASSERT_TRUE(g.ok()) << g.error();
    EXPECT_EQ(screen.captured, std::vector<std::uint64_t>{9});
    // Geo holds the shot's size, then the captured display's origin and size.
    EXPECT_EQ(g->geo, (Geo{1280, 800, 0, 0, 1440, 900}));
    EXPECT_EQ(g->shot.width, 1280u);
    EXPECT_EQ(g->shot.height, 800u);
    EXPECT_EQ(g->shot.focus, access.answer);

    const Decoded d = decode_jpeg(g->shot.jpeg);
    ASSERT_EQ(d.w, 1280);
    ASSERT_EQ(d.h, 800);
    const auto px = [&](int x, int y) { return &d.rgb[(std::size_t(y) * d.w + x) * 3]; };
    for (int c = 0; c < 3; ++c) {
        // x = 100 lies in the masked left half and x = 1000 in the open right half; a tolerance of
        // 3 allows for JPEG loss.
        EXPECT_NEAR(px(100, 400)[c], mask_rgba[c], 3) << "masked half, channel " << c;
        EXPECT_NEAR(px(1000, 400)[c], 0xF0, 3) << "open half, channel " << c;
    }
}

TEST(Grab, ScalesWindowRectanglesGivenInPointsByTheDisplaysPixelScale) {
    // A compositor output at scale 2 whose app windows report logical points (XWayland).
    FakeScreen screen;
    screen.list = {{9, true, {0, 0, 1440, 900}}};
    screen.rects_in_points = true;
    FakeAccess access;
    // At scale 2 this becomes {1440, 900, 1440, 900} in pixels, which starts at (640, 400) in the
    // 1280 x 800 shot; hence (660, 420) is masked and (600, 700) and (1000, 380) are not.
    const Rect windows[] = {{720, 450, 720, 450}};  // the lower right quarter
    auto g = grab(screen, access, windows);
    ASSERT_TRUE(g.ok()) << g.error();
    const Decoded d = decode_jpeg(g->shot.jpeg);
    ASSERT_EQ(d.w, 1280);
    const auto px = [&](int x, int y) { return &d.rgb[(std::size_t(y) * d.w + x) * 3]; };
    for (const auto& [x, y, masked] : {std::tuple{1000, 700, true}, {660, 420, true}, {600, 700, false},
                                      {1000, 380, false}, {100, 100, false}}) {
        EXPECT_NEAR(px(x, y)[0], masked ? mask_rgba[0] : 0xF0, 3) << x << "," << y;
    }
}

TEST(Grab, TakesTheFirstDisplayWhenNoneIsMainAndKeepsItsOrigin) {
    FakeScreen screen;
    screen.list = {{3, false, {100, -50, 1280, 1024}}, {4, false, {0, 0, 800, 600}}};
    // Already 1280 wide, so the shot keeps the display's own size.
    screen.pixels = {1280, 1024};
    FakeAccess access;
    auto g = grab(screen, access, {});
    ASSERT_TRUE(g.ok()) << g.error();
    EXPECT_EQ(screen.captured, std::vector<std::uint64_t>{3});
    // The negative origin of the chosen display is passed through unchanged.
    EXPECT_EQ(g->geo, (Geo{1280, 1024, 100, -50, 1280, 1024}));
    const Decoded d = decode_jpeg(g->shot.jpeg);
    EXPECT_EQ(d.w, 1280);
    EXPECT_EQ(d.h, 1024);
}

// The focus query waits on other processes; it must not hold up the image work.
TEST(Grab, AsksForTheFocusOnAThreadOfItsOwn) {
    class ThreadNoting final : public Accessibility {
    public:
        Focus focus() override {
            asked_on = std::this_thread::get_id();
            return {"Editor", "notes.txt", false};
        }
        Element element_at(Point) override { return {}; }
        std::optional<std::int64_t> front() override { return std::nullopt; }
        void restore(std::int64_t) override {}
        std::thread::id asked_on;
    } access;
    FakeScreen screen;
    screen.list = {{1, true, {0, 0, 1440, 900}}};
    auto g = grab(screen, access, {});
    ASSERT_TRUE(g.ok()) << g.error();
    EXPECT_EQ(g->shot.focus, (Focus{"Editor", "notes.txt", false}));
    // A set id shows that focus() was called, and a different id shows that it ran on another
    // thread.
    EXPECT_NE(access.asked_on, std::thread::id{});
    EXPECT_NE(access.asked_on, std::this_thread::get_id());
}

TEST(Grab, PassesFailuresThrough) {
    FakeAccess access;
    FakeScreen none;
    // An empty display list gives the grab's own message, not an error from the screen.
    EXPECT_EQ(grab(none, access, {}).error(), "صفحه‌نمایشی پیدا نشد");

    FakeScreen unlisted;
    unlisted.list_error = "cannot open display";
    // Errors from listing and from capturing are passed through word for word.
    EXPECT_EQ(grab(unlisted, access, {}).error(), "cannot open display");

    FakeScreen uncaptured;
    uncaptured.list = {{1, true, {0, 0, 10, 10}}};
    uncaptured.capture_error = "image of display 1 failed";
    EXPECT_EQ(grab(uncaptured, access, {}).error(), "image of display 1 failed");
}

}  // namespace
}  // namespace tarvin::control
