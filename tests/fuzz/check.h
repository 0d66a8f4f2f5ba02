#pragma once
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tarvin::fuzz {

// A property that must hold for every input; a breach ends the run as a crash, which libFuzzer
// reports with the input that caused it.
inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace tarvin::fuzz
