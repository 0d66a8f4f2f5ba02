#pragma once
#include <cstdint>
#include <vector>

#include "control/image.h"

namespace tarvin::control {

// Weights of a triangle-filter resize along one axis from `in` to `out` samples. When
// shrinking, the kernel max(0, 1 - |t|) is stretched by the scale factor so that every
// input sample contributes (an antialiasing filter). Fixed point: each output sample's
// weights are non-negative and sum to exactly 1 << bits.
struct Taps {
    std::uint32_t in = 0;
    std::uint32_t out = 0;
    std::uint32_t n = 0;               // taps per output sample, the same for all of them
    std::vector<std::uint32_t> first;  // first input sample of each output sample
    std::vector<std::int32_t> w;       // out * n weights; a window's unused tail is zero

    static Taps make(std::uint32_t in, std::uint32_t out, int bits);
};

// Reusable state of a downscale: the weights for one size pair and rows of scratch.
class Resizer {
public:
    enum class Kernels { fastest, portable };  // portable: no CPU-specific instructions
    explicit Resizer(Kernels k = Kernels::fastest);

    // Resizes `src` to `out_w` x `out_h` (neither larger than the source) with the
    // triangle filter. `dst` receives 4 bytes a pixel: R, G, B and an unspecified byte,
    // as alpha is dropped.
    void resize(const Image& src, std::uint32_t out_w, std::uint32_t out_h, Image& dst);

    // The same in parts, so that the rows can be shared out: `prepare` sets the weights and
    // shapes `dst`; then `resize_rows` makes the output rows [from, to). Two calls with
    // different lanes (0 and 1) may run at once.
    void prepare(const Image& src, std::uint32_t out_w, std::uint32_t out_h, Image& dst);
    void resize_rows(const Image& src, Image& dst, std::uint32_t from, std::uint32_t to, int lane);

private:
    // One row of the vertical pass, the input rows it blends and those to fetch for the next.
    struct Scratch {
        std::vector<const std::uint8_t*> rows;
        std::vector<const std::uint8_t*> next;
        std::vector<std::uint8_t> row;
    };

    bool vector_;
    Taps vertical_;
    Taps horizontal_;
    std::vector<std::uint16_t> vertical_w_;   // 16-bit fractions, see blend_rows
    std::vector<std::int16_t> horizontal_w_;  // pairs of 14-bit weights, see blend_pixels
    std::uint32_t horizontal_pairs_ = 0;      // pairs of taps per output pixel
    Scratch lanes_[2];
};

}  // namespace tarvin::control
