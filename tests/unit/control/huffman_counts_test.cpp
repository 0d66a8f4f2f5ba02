#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "control/capture/huffman_counts.h"

namespace tarvin::control {
namespace {

// The zigzag order walked diagonal by diagonal, alternating direction: derived here rather
// than copied, so that a wrong table in the counter shows.
std::vector<int> zigzag() {
    std::vector<int> order;
    for (int d = 0; d < 15; ++d)
        for (int i = 0; i < 8; ++i) {
            const int row = d % 2 ? i : d - i, col = d - row;
            if (row >= 0 && row < 8 && col >= 0 && col < 8) order.push_back(8 * row + col);
        }
    return order;
}

int bits_of(int v) {
    int n = 0;
    for (v = std::abs(v); v != 0; v >>= 1) ++n;
    return n;
}

// Every coefficient visited in turn, as the coding itself goes.
void count_plainly(const std::int16_t* block, int last_dc, SymbolCounts& dc, SymbolCounts& ac) {
    static const std::vector<int> order = zigzag();
    ++dc[bits_of(block[0] - last_dc)];
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int v = block[order[k]];
        if (v == 0) {
            ++run;
            continue;
        }
        for (; run > 15; run -= 16) ++ac[0xF0];
        ++ac[(run << 4) + bits_of(v)];
        run = 0;
    }
    if (run > 0) ++ac[0];
}

TEST(HuffmanCounts, CountWhatTheCodingWouldWrite) {
    std::mt19937 random(7);
    // From flat blocks to full ones, with the largest magnitudes and runs over sixteen.
    for (const double density : {0.0, 0.01, 0.05, 0.2, 0.6, 1.0}) {
        SymbolCounts dc{}, ac{}, want_dc{}, want_ac{};
        std::bernoulli_distribution present(density);
        std::uniform_int_distribution<int> value(-1023, 1023);
        int last_dc = 0;
        for (int n = 0; n < 2000; ++n) {
            std::int16_t block[64];
            for (auto& v : block) v = present(random) ? static_cast<std::int16_t>(value(random) | 1) : 0;
            if (n % 5 == 0) block[63] = static_cast<std::int16_t>(n % 2 ? -1023 : 1);
            block[0] = static_cast<std::int16_t>(n % 2 ? 1023 : -1024);
            ASSERT_TRUE(count_block(block, last_dc, dc, ac));
            count_plainly(block, last_dc, want_dc, want_ac);
            last_dc = block[0];
        }
        EXPECT_EQ(dc, want_dc) << "density " << density;
        EXPECT_EQ(ac, want_ac) << "density " << density;
    }
}

TEST(HuffmanCounts, RefuseWhatBaselineCannotCode) {
    SymbolCounts dc{}, ac{};
    std::int16_t block[64] = {};
    block[5] = 1024;  // eleven bits: beyond an AC coefficient
    EXPECT_FALSE(count_block(block, 0, dc, ac));
    block[5] = 0;
    EXPECT_FALSE(count_block(block, -2048, dc, ac));  // a DC difference of twelve bits
    EXPECT_TRUE(count_block(block, -1024, dc, ac));
}

}  // namespace
}  // namespace tarvin::control
