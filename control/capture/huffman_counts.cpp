#include "control/capture/huffman_counts.h"

#include <bit>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvin::control {

namespace {

// For each position in coding (zigzag) order, the coefficient's index in natural order.
constexpr int natural_order[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr int max_ac_bits = 10;  // 8-bit samples
constexpr int max_dc_bits = 11;

using ByteSpread = std::array<std::array<std::uint64_t, 256>, 8>;

// Row r's byte of non-zero flags (bit j: natural index 8r + j) spread to coding order, so that
// eight lookups turn a block's flags from natural order into coding order.
constexpr ByteSpread make_spread() {
    int coding_position[64] = {};
    for (int k = 0; k < 64; ++k) coding_position[natural_order[k]] = k;
    ByteSpread spread{};
    for (int r = 0; r < 8; ++r)
        for (int byte = 0; byte < 256; ++byte)
            for (int j = 0; j < 8; ++j)
                if (byte & (1 << j)) spread[r][byte] |= std::uint64_t{1} << coding_position[8 * r + j];
    return spread;
}
constexpr ByteSpread spread = make_spread();

// Bit i set where coefficient i (natural order) is not zero.
std::uint64_t nonzero_flags(const std::int16_t* block) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t zeros = 0;
    for (int r = 0; r < 8; r += 2) {
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r)), zero);
        const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r + 8)), zero);
        zeros |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)))) << (8 * r);
    }
    return ~zeros;
#else
    std::uint64_t flags = 0;
    for (int i = 0; i < 64; ++i) flags |= std::uint64_t{block[i] != 0} << i;
    return flags;
#endif
}

int magnitude_bits(int v) {
    return std::bit_width(static_cast<unsigned>(std::abs(v)));
}

}  // namespace

bool count_block(const std::int16_t* block, int last_dc, SymbolCounts& dc, SymbolCounts& ac) {
    const int dc_bits = magnitude_bits(block[0] - last_dc);
    if (dc_bits > max_dc_bits) return false;
    ++dc[dc_bits];

    const std::uint64_t natural = nonzero_flags(block);
    if ((natural & ~std::uint64_t{1}) == 0) {  // flat: the commonest block on a screen
        ++ac[0];
        return true;
    }
    std::uint64_t coding = 0;
    for (int r = 0; r < 8; ++r) coding |= spread[r][(natural >> (8 * r)) & 0xFF];
    coding &= ~std::uint64_t{1};  // the DC, counted above

    int last = 0;
    while (coding != 0) {
        const int k = std::countr_zero(coding);
        coding &= coding - 1;
        int run = k - last - 1;
        for (; run > 15; run -= 16) ++ac[0xF0];  // sixteen zeros
        const int bits = magnitude_bits(block[natural_order[k]]);
        if (bits > max_ac_bits) return false;
        ++ac[(run << 4) + bits];
        last = k;
    }
    if (last != 63) ++ac[0];  // end of block
    return true;
}

}  // namespace tarvin::control
