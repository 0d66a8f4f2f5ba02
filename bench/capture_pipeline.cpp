// The capture pipeline after the display image is in hand: mask, downscale to 1280 wide,
// JPEG at quality 72, Base64. Writes the benchmark frames, or times the pipeline on them,
// or times the floor under it: one read of every byte of the frame, the JPEG (quality 72) of
// the picture already scaled to 1280 wide, and Base64; the JPEG both by TurboJPEG with its
// defaults and by the app's encoder on one thread.
//
//   capture_pipeline_bench frames DIR             writes DIR/WxH.rgba for every frame size
//   capture_pipeline_bench run DIR ITERATIONS     prints one JSON line of timings per frame
//   capture_pipeline_bench floor DIR ITERATIONS   the same for the floor
//   capture_pipeline_bench jpeg DIR ITERATIONS    the JPEG of the scaled picture alone: the app's,
//                                                 and libjpeg-turbo's with the peers' choices
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <turbojpeg.h>

#include "control/capture/mask.h"
#include "control/capture/shot_encoder.h"
#include "base/base64.h"

namespace {

using tarvin::control::Image;
using tarvin::control::Rect;

constexpr std::pair<std::uint32_t, std::uint32_t> sizes[] = {{2880, 1800}, {5120, 2880}, {1920, 1080}};
constexpr int warm_up = 3;

std::string frame_path(const std::string& dir, std::uint32_t w, std::uint32_t h) {
    return dir + "/" + std::to_string(w) + "x" + std::to_string(h) + ".rgba";
}

void fill(Image& img, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint32_t rgb) {
    for (std::uint32_t y = y0; y < std::min(y1, img.height); ++y)
        for (std::uint32_t x = x0; x < std::min(x1, img.width); ++x) {
            std::uint8_t* p = img.row(y) + x * 4;
            p[0] = rgb >> 16, p[1] = (rgb >> 8) & 0xFF, p[2] = rgb & 0xFF, p[3] = 0xFF;
        }
}

// Something like a desktop: a wallpaper gradient, windows with title bars, lines of
// small dark marks like text, and a photo-like area of smooth noise.
Image desktop(std::uint32_t w, std::uint32_t h) {
    Image img;
    img.reshape(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(40 + 80 * x / w), p[1] = static_cast<std::uint8_t>(60 + 100 * y / h);
            p[2] = 140, p[3] = 0xFF;
        }
    std::mt19937 random(42);
    const std::uint32_t u = w / 64;  // one layout unit
    fill(img, 0, 0, w, u / 2 + 12, 0xEDEDED);  // top bar
    const Rect windows[] = {{int(4 * u), int(3 * u), int(30 * u), int(22 * u)},
                            {int(30 * u), int(8 * u), int(30 * u), int(24 * u)}};
    for (const Rect& r : windows) {
        fill(img, r.x, r.y, r.x + r.w, r.y + r.h, 0xFFFFFF);
        fill(img, r.x, r.y, r.x + r.w, r.y + u, 0xE0E0E6);
        for (std::uint32_t line = r.y + 2 * u; line + u / 2 < std::uint32_t(r.y + r.h); line += u / 2 + 6)
            for (std::uint32_t x = r.x + u; x < std::uint32_t(r.x + r.w - u); ++x)
                for (std::uint32_t y = line; y < line + u / 3; ++y)
                    if (random() % 3 == 0) fill(img, x, y, x + 1, y + 1, 0x202020 + (random() % 64) * 0x010101);
    }
    const std::uint32_t px = 36 * u, py = 12 * u;  // the photo, inside the second window
    for (std::uint32_t y = py; y < py + 14 * u && y < h; ++y)
        for (std::uint32_t x = px; x < px + 20 * u && x < w; ++x) {
            const double v = 0.5 + 0.25 * std::sin(x * 0.01) + 0.25 * std::cos(y * 0.013);
            fill(img, x, y, x + 1, y + 1,
                 (std::uint32_t(v * 200) << 16) | (std::uint32_t(v * 150 + random() % 20) << 8) | (random() % 40));
        }
    return img;
}

// The runner's own windows as the mask sees them: the stop bar and the four frame strips.
std::array<Rect, 5> runner_windows(std::uint32_t w, std::uint32_t h) {
    return {{{int(w / 2 - 520), 24, 1040, 120},
             {0, 0, int(w), 8},
             {0, int(h - 8), int(w), 8},
             {0, 0, 8, int(h)},
             {int(w - 8), 0, 8, int(h)}}};
}

// The frames are written with the runner's windows already masked, as the pipeline leaves
// them, so that every tool encodes the same picture; the pipeline still paints its mask.
int write_frames(const std::string& dir) {
    for (auto [w, h] : sizes) {
        Image img = desktop(w, h);
        tarvin::control::paint_mask(img, 0, 0, runner_windows(w, h));
        std::ofstream out(frame_path(dir, w, h), std::ios::binary);
        out.write(reinterpret_cast<const char*>(img.rgba.data()), static_cast<std::streamsize>(img.rgba.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", frame_path(dir, w, h).c_str());
            return 1;
        }
    }
    return 0;
}

bool read_frame(const std::string& dir, std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t>& into) {
    into.resize(std::size_t{w} * h * 4);
    std::ifstream in(frame_path(dir, w, h), std::ios::binary);
    in.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
    if (!in) std::fprintf(stderr, "cannot read %s\n", frame_path(dir, w, h).c_str());
    return static_cast<bool>(in);
}

void print_line(const char* tool, std::uint32_t w, std::uint32_t h, std::size_t bytes, const std::vector<double>& ms) {
    std::printf("{\"tool\":\"%s\",\"frame\":\"%ux%u\",\"jpeg_bytes\":%zu,\"ms\":[", tool, w, h, bytes);
    for (std::size_t i = 0; i < ms.size(); ++i) std::printf("%s%.4f", i ? "," : "", ms[i]);
    std::printf("]}\n");
    std::fflush(stdout);
}

// Every byte of the frame, read once: the memory traffic no pipeline can avoid.
std::uint64_t read_all(const std::vector<std::uint8_t>& frame) {
    std::uint64_t sum = 0;
    const std::size_t words = frame.size() / 8;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t v;
        std::memcpy(&v, frame.data() + i * 8, 8);
        sum ^= v;
    }
    return sum;
}

// The picture a frame becomes, scaled once outside the timing.
Image scaled_picture(const std::vector<std::uint8_t>& pristine, std::uint32_t w, std::uint32_t h) {
    Image frame, scaled;
    frame.reshape(w, h);
    std::memcpy(frame.rgba.data(), pristine.data(), pristine.size());
    const auto [ow, oh] = tarvin::control::shot_size(w, h);
    tarvin::control::Resizer().resize(frame, ow, oh, scaled);
    return scaled;
}

// The app's encoder on one thread: the bytes, or none (and why, on stderr).
std::span<const std::uint8_t> encode_ours(tarvin::control::JpegEncoder& encoder, const Image& scaled) {
    auto jpeg = encoder.encode_rgbx(scaled.rgba.data(), scaled.width, scaled.height, tarvin::control::shot_quality);
    if (!jpeg) {
        std::fprintf(stderr, "%s\n", jpeg.error().c_str());
        return {};
    }
    return *jpeg;
}

// Times `encode` (the scaled picture to JPEG bytes; none on failure) within the floor's work,
// for every frame.
template <typename Encode>
int time_floor(const char* tool, const std::string& dir, int iterations, Encode encode) {
    std::string base64;
    std::vector<std::uint8_t> pristine;
    for (auto [w, h] : sizes) {
        if (!read_frame(dir, w, h, pristine)) return 1;
        const Image scaled = scaled_picture(pristine, w, h);
        std::vector<double> ms;
        std::size_t size = 0;
        volatile std::uint64_t sink = 0;
        for (int i = 0; i < warm_up + iterations; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            sink = sink ^ read_all(pristine);
            const std::span<const std::uint8_t> jpeg = encode(scaled);
            if (jpeg.empty()) return 1;
            tarvin::base64_encode_into(jpeg, base64);
            const auto t1 = std::chrono::steady_clock::now();
            if (i >= warm_up) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            size = jpeg.size();
        }
        print_line(tool, w, h, size, ms);
    }
    return 0;
}

// The floor with TurboJPEG's defaults (standard Huffman tables), and with the app's own
// encoder on one thread, whose tables are fitted to the picture as the pipeline's are.
int run_floor(const std::string& dir, int iterations) {
    tjhandle tj = tjInitCompress();
    if (!tj) return 1;
    std::vector<unsigned char> out;
    const int failed = time_floor("floor", dir, iterations, [&](const Image& scaled) -> std::span<const std::uint8_t> {
        out.resize(tjBufSize(static_cast<int>(scaled.width), static_cast<int>(scaled.height), TJSAMP_420));
        unsigned char* buffer = out.data();
        unsigned long size = out.size();
        if (tjCompress2(tj, scaled.rgba.data(), static_cast<int>(scaled.width), 0, static_cast<int>(scaled.height),
                        TJPF_RGBX, &buffer, &size, TJSAMP_420, tarvin::control::shot_quality, TJFLAG_NOREALLOC) != 0) {
            std::fprintf(stderr, "%s\n", tjGetErrorStr2(tj));
            return {};
        }
        return {out.data(), size};
    });
    tjDestroy(tj);
    if (failed) return failed;
    tarvin::control::JpegEncoder encoder;
    return time_floor("floor-fitted", dir, iterations, [&](const Image& scaled) {
        return encode_ours(encoder, scaled);
    });
}

// libjpeg-turbo with the choices the peers make: Huffman tables fitted to the picture
// (sharp's default) and chroma kept at full or half horizontal resolution.
struct JpegChoice {
    const char* tool;
    bool optimise;
    int h_factor, v_factor;  // of luma against chroma: 2, 2 is 4:2:0
};
constexpr JpegChoice jpeg_choices[] = {{"jpeg-420-standard", false, 2, 2},
                                       {"jpeg-420-optimised", true, 2, 2},
                                       {"jpeg-422-optimised", true, 2, 1},
                                       {"jpeg-444-optimised", true, 1, 1}};

std::size_t encode_with(const JpegChoice& choice, const Image& picture, std::vector<JSAMPROW>& rows) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);  // the default handler ends the process: fine for a benchmark
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = picture.width;
    c.image_height = picture.height;
    c.input_components = 4;
    c.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, tarvin::control::shot_quality, TRUE);
    c.optimize_coding = choice.optimise;
    c.comp_info[0].h_samp_factor = choice.h_factor;
    c.comp_info[0].v_samp_factor = choice.v_factor;
    jpeg_start_compress(&c, TRUE);
    rows.resize(picture.height);
    for (std::uint32_t y = 0; y < picture.height; ++y) rows[y] = const_cast<JSAMPROW>(picture.row(y));
    jpeg_write_scanlines(&c, rows.data(), picture.height);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::free(out);
    return size;
}

// Times `encode` (the scaled picture to its JPEG's size; 0 on failure) alone.
template <typename Encode>
bool time_jpeg(const char* tool, std::uint32_t w, std::uint32_t h, int iterations, Encode encode) {
    std::vector<double> ms;
    std::size_t size = 0;
    for (int i = 0; i < warm_up + iterations; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        size = encode();
        const auto t1 = std::chrono::steady_clock::now();
        if (size == 0) return false;
        if (i >= warm_up) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    print_line(tool, w, h, size, ms);
    return true;
}

int run_jpeg(const std::string& dir, int iterations) {
    tarvin::control::JpegEncoder encoder;
    std::vector<std::uint8_t> pristine;
    std::vector<JSAMPROW> rows;
    for (auto [w, h] : sizes) {
        if (!read_frame(dir, w, h, pristine)) return 1;
        const Image scaled = scaled_picture(pristine, w, h);
        for (const JpegChoice& choice : jpeg_choices)
            time_jpeg(choice.tool, w, h, iterations, [&] { return encode_with(choice, scaled, rows); });
        if (!time_jpeg("jpeg-420-fitted-ours", w, h, iterations, [&] { return encode_ours(encoder, scaled).size(); }))
            return 1;
    }
    return 0;
}

int run(const std::string& dir, int iterations) {
    tarvin::control::ShotEncoder encoder;
    Image frame;
    std::string base64;
    std::vector<std::uint8_t> pristine;
    for (auto [w, h] : sizes) {
        if (!read_frame(dir, w, h, pristine)) return 1;
        const auto windows = runner_windows(w, h);
        std::vector<double> ms;
        std::size_t bytes = 0;
        for (int i = 0; i < warm_up + iterations; ++i) {
            // A capture writes the frame into the reused buffer: untimed, like the capture itself.
            frame.reshape(w, h);
            std::memcpy(frame.rgba.data(), pristine.data(), pristine.size());
            const auto t0 = std::chrono::steady_clock::now();
            auto jpeg = encoder.encode(frame, 0, 0, windows);
            if (!jpeg) {
                std::fprintf(stderr, "%s\n", jpeg.error().c_str());
                return 1;
            }
            tarvin::base64_encode_into(jpeg->bytes, base64);
            const auto t1 = std::chrono::steady_clock::now();
            if (i >= warm_up) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            bytes = jpeg->bytes.size();
        }
        print_line("tarvin", w, h, bytes, ms);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "frames") == 0) return write_frames(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "run") == 0) return run(argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "floor") == 0) return run_floor(argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "jpeg") == 0) return run_jpeg(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: %s frames DIR | run|floor|jpeg DIR ITERATIONS\n", argv[0]);
    return 2;
}
