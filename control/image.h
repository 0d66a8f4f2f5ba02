#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvin::control {

// An RGBA image, 8 bits per channel, rows packed top to bottom with no padding
// (row stride = 4 * width bytes). Kept and reused between captures: resizing to the
// same size again allocates nothing.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    // Sets the size; the pixel contents are unspecified afterwards.
    void reshape(std::uint32_t w, std::uint32_t h) {
        width = w;
        height = h;
        rgba.resize(std::size_t{w} * h * 4);
    }
    std::uint8_t* row(std::uint32_t y) { return rgba.data() + std::size_t{y} * width * 4; }
    const std::uint8_t* row(std::uint32_t y) const { return rgba.data() + std::size_t{y} * width * 4; }
};

}  // namespace tarvin::control
