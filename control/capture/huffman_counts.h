#pragma once
#include <array>
#include <cstdint>

namespace tarvin::control {

// How often each symbol of baseline JPEG's Huffman coding occurs, for fitting tables to a
// picture. 257 entries, as libjpeg's table builder wants them.
using SymbolCounts = std::array<long, 257>;

// Adds the symbols of one quantised 8 x 8 block (coefficients in natural order, the DC coded
// as its difference from `last_dc`) to the counts: the same symbols libjpeg's own statistics
// pass counts, found by walking only the non-zero coefficients. False when a coefficient is
// beyond what baseline JPEG can code.
bool count_block(const std::int16_t* block, int last_dc, SymbolCounts& dc, SymbolCounts& ac);

}  // namespace tarvin::control
