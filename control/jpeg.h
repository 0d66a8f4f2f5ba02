#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/result.h"

namespace tarvin::control {

// A baseline JPEG encoder (libjpeg-turbo) that keeps its handle and output buffer
// between pictures. Not for use by two threads at once.
class JpegEncoder {
public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Encodes `w` x `h` pixels of 4 bytes each (R, G, B, and one byte that is ignored),
    // rows packed. The bytes stay valid until the next call.
    Result<std::span<const std::uint8_t>> encode_rgbx(const std::uint8_t* pixels, std::uint32_t w,
                                                      std::uint32_t h, int quality);

private:
    struct HandleFree {
        void operator()(void* h) const;
    };
    struct BufferFree {
        void operator()(unsigned char* p) const;
    };
    std::unique_ptr<void, HandleFree> handle_;
    std::unique_ptr<unsigned char, BufferFree> buffer_;
    std::size_t capacity_ = 0;
};

}  // namespace tarvin::control
