#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "base/result.h"

namespace tarvin::control {

// A baseline JPEG encoder (libjpeg-turbo, with the choices of its TurboJPEG front end: 4:2:0,
// the fast DCT below quality 96) with Huffman tables fitted to each picture, which keeps its
// state and output buffer between pictures. Not for use by two threads at once.
class JpegEncoder {
public:
    // Called before the encoder reads the first `rows` rows, so that they may still be in
    // the making; it returns once they are there. It must not throw.
    using RowsReady = std::function<void(std::uint32_t rows)>;

    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Encodes `w` x `h` pixels of 4 bytes each (R, G, B, and one byte that is ignored),
    // rows packed. The bytes stay valid until the next call.
    Result<std::span<const std::uint8_t>> encode_rgbx(const std::uint8_t* pixels, std::uint32_t w,
                                                      std::uint32_t h, int quality, const RowsReady& ready = {});

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tarvin::control
