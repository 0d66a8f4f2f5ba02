// The frame sizes a compositor announces for a screen copy, before any memory is made for them.
#include <gtest/gtest.h>

#include <optional>

#include "control/capture/shm_frame.h"

namespace tarvin::control {
namespace {

TEST(ShmFrame, StrideAndPoolSizeAreCheckedAgainstThePixels) {
    struct Case {
        const char* what;
        std::uint32_t width, height, stride;
        std::optional<std::size_t> bytes;  // nothing: refused
    };
    const Case cases[] = {
        {"tight rows", 1440, 900, 5760, std::size_t{5760} * 900},
        {"padded rows", 1366, 768, 5472, std::size_t{5472} * 768},
        {"a row one pixel short", 1440, 900, 5756, std::nullopt},
        {"a stride of nothing", 1440, 900, 0, std::nullopt},
        {"no pixels", 0, 900, 0, std::nullopt},
        {"no rows", 1440, 0, 5760, std::nullopt},
        // width × 4 past 32 bits must not wrap to a small number that a short stride passes.
        {"a width whose row size wraps", 0x40000001, 1, 4, std::nullopt},
        {"just under 2 GiB", 16384, 32767, 65536, std::size_t{65536} * 32767},
        {"2 GiB, past a pool's 32-bit size", 16384, 32768, 65536, std::nullopt},
        {"4 GiB, once cut to 0", 32768, 32768, 131072, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto bytes = shm_frame_bytes(c.width, c.height, c.stride);
        EXPECT_EQ(bytes.ok(), c.bytes.has_value()) << c.what;
        if (bytes && c.bytes) { EXPECT_EQ(*bytes, *c.bytes) << c.what; }
        if (!bytes) { EXPECT_FALSE(bytes.error().empty()) << c.what; }
    }
}

}  // namespace
}  // namespace tarvin::control
