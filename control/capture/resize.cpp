#include "control/capture/resize.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARVIN_AVX2 1
#include <immintrin.h>
#endif

namespace tarvin::control {

namespace {

// The vertical pass multiplies (value << 8) by a 16-bit fraction and keeps the high
// half, accumulating in 16 bits: 1/256 of a level per tap, and no widening to 32 bits.
constexpr int vertical_bits = 16;
// The horizontal pass multiplies values by 14-bit weights in pairs into 32-bit sums.
constexpr int horizontal_bits = 14;
// The horizontal vector kernel reads up to one pixel past a window's end.
constexpr std::size_t row_slack = 16;

// Bytes [from, len) of one output row of the vertical pass.
void blend_rows_portable(const std::uint8_t* const* rows, const std::uint16_t* w, std::uint32_t n,
                         std::uint8_t* out, std::size_t from, std::size_t len) {
    for (std::size_t x = from; x < len; ++x) {
        std::uint32_t acc = 128;
        for (std::uint32_t k = 0; k < n; ++k) acc += (std::uint32_t{rows[k][x]} << 8) * w[k] >> 16;
        out[x] = static_cast<std::uint8_t>(acc >> 8);
    }
}

void blend_pixels_portable(const std::uint8_t* in, const Taps& t, std::uint32_t from, std::uint8_t* out) {
    for (std::uint32_t i = from; i < t.out; ++i) {
        const std::uint8_t* p = in + std::size_t{t.first[i]} * 4;
        const std::int32_t* w = t.w.data() + std::size_t{i} * t.n;
        std::int32_t sum[3] = {1 << (horizontal_bits - 1), 1 << (horizontal_bits - 1), 1 << (horizontal_bits - 1)};
        for (std::uint32_t k = 0; k < t.n; ++k)
            for (int c = 0; c < 3; ++c) sum[c] += p[k * 4 + c] * w[k];
        for (int c = 0; c < 3; ++c) out[i * 4 + c] = static_cast<std::uint8_t>(sum[c] >> horizontal_bits);
        out[i * 4 + 3] = 0xFF;
    }
}

#ifdef TARVIN_AVX2

// Bytes [x, x + 32) of one output row of the vertical pass.
__attribute__((target("avx2"))) inline void blend_vector_avx2(const std::uint8_t* const* rows, const std::uint16_t* w,
                                                              std::uint32_t n, std::uint8_t* out, std::size_t x) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = _mm256_set1_epi16(128), hi = lo;
    for (std::uint32_t k = 0; k < n; ++k) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + x));
        const __m256i wk = _mm256_set1_epi16(static_cast<short>(w[k]));
        lo = _mm256_add_epi16(lo, _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, v), wk));
        hi = _mm256_add_epi16(hi, _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, v), wk));
    }
    const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), packed);
}

// The rows of the next output row that this one does not read (`next`, `m` of them) are fetched
// into the cache while this one is blended: the frame is far larger than the cache, and with
// so many rows read side by side, fetching these ahead measured faster than leaving it to the
// hardware.
__attribute__((target("avx2"))) void blend_rows_avx2(const std::uint8_t* const* rows, const std::uint16_t* w,
                                                     std::uint32_t n, std::uint8_t* out, std::size_t len,
                                                     const std::uint8_t* const* next, std::uint32_t m) {
    std::size_t x = 0;
    for (; x + 64 <= len; x += 64) {  // one cache line of every row a step
        for (std::uint32_t j = 0; j < m; ++j) _mm_prefetch(reinterpret_cast<const char*>(next[j] + x), _MM_HINT_T0);
        blend_vector_avx2(rows, w, n, out, x);
        blend_vector_avx2(rows, w, n, out, x + 32);
    }
    for (; x + 32 <= len; x += 32) blend_vector_avx2(rows, w, n, out, x);
    blend_rows_portable(rows, w, n, out, x, len);
}

// Two output pixels side by side, i and i + 1, one in each 128-bit lane, two taps per step: a
// lane holds the 16-bit channels of two input pixels paired (r0 r1 g0 g1 b0 b1 a0 a1) and
// multiplies them by (w0 w1 w0 w1 ...), which sums each channel over both taps.
__attribute__((target("avx2"))) inline __m256i blend_two_avx2(const std::uint8_t* in, const Taps& t,
                                                              const std::int16_t* w, std::uint32_t pairs,
                                                              std::uint32_t i) {
    const __m256i pair = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                          0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const std::uint8_t* a = in + std::size_t{t.first[i]} * 4;
    const std::uint8_t* b = in + std::size_t{t.first[i + 1]} * 4;
    const std::int16_t* wi = w + std::size_t{i / 2} * pairs * 16;
    __m256i acc = _mm256_set1_epi32(1 << (horizontal_bits - 1));
    for (std::uint32_t j = 0; j < pairs; ++j) {
        const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + j * 8));
        const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + j * 8));
        const __m256i v = _mm256_shuffle_epi8(_mm256_cvtepu8_epi16(_mm_unpacklo_epi64(lo, hi)), pair);
        const __m256i wv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wi + j * 16));
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(v, wv));
    }
    return _mm256_srai_epi32(acc, horizontal_bits);
}

// Four output pixels are packed to bytes at a time; the tail of the row goes through the
// portable code.
__attribute__((target("avx2"))) void blend_pixels_avx2(const std::uint8_t* in, const Taps& t,
                                                       const std::int16_t* w, std::uint32_t pairs,
                                                       std::uint8_t* out) {
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::uint32_t i = 0;
    for (; i + 4 <= t.out; i += 4) {
        // Lane 0 holds pixels i and i + 2, lane 1 pixels i + 1 and i + 3, until put in order.
        const __m256i words = _mm256_packs_epi32(blend_two_avx2(in, t, w, pairs, i), blend_two_avx2(in, t, w, pairs, i + 2));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t{i} * 4), _mm256_castsi256_si128(bytes));
    }
    blend_pixels_portable(in, t, i, out);
}

bool have_avx2() { return __builtin_cpu_supports("avx2"); }

#else

bool have_avx2() { return false; }

#endif

}  // namespace

Taps Taps::make(std::uint32_t in, std::uint32_t out, int bits) {
    Taps t;
    t.in = in;
    t.out = out;
    if (in == 0 || out == 0) return t;
    const double scale = static_cast<double>(in) / out;
    const double stretch = std::max(scale, 1.0);  // the kernel's support, 1 widened when shrinking

    std::vector<std::int64_t> lo(out), hi(out);
    std::uint32_t n = 1;
    for (std::uint32_t i = 0; i < out; ++i) {
        const double centre = (i + 0.5) * scale;
        lo[i] = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(centre - stretch + 0.5)), 0);
        hi[i] = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(centre + stretch + 0.5)), in);
        hi[i] = std::max(hi[i], lo[i] + 1);
        n = std::max(n, static_cast<std::uint32_t>(hi[i] - lo[i]));
    }
    n = std::min(n, in);
    t.n = n;
    t.first.resize(out);
    t.w.assign(std::size_t{out} * n, 0);

    const std::int32_t one = std::int32_t{1} << bits;
    std::vector<double> f(n);
    for (std::uint32_t i = 0; i < out; ++i) {
        const double centre = (i + 0.5) * scale;
        // The window of n inputs moves left where it would run past the end.
        const std::int64_t first = std::min<std::int64_t>(lo[i], std::int64_t{in} - n);
        t.first[i] = static_cast<std::uint32_t>(first);
        double sum = 0;
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::int64_t j = first + k;
            const double d = (static_cast<double>(j) + 0.5 - centre) / stretch;
            f[k] = (j < lo[i] || j >= hi[i]) ? 0.0 : std::max(0.0, 1.0 - std::abs(d));
            sum += f[k];
        }
        std::int32_t* w = t.w.data() + std::size_t{i} * n;
        std::int32_t total = 0;
        std::uint32_t biggest = 0;
        for (std::uint32_t k = 0; k < n; ++k) {
            w[k] = static_cast<std::int32_t>(std::lround(f[k] / sum * one));
            total += w[k];
            if (w[k] > w[biggest]) biggest = k;
        }
        w[biggest] += one - total;  // the rounding residue goes where it matters least
    }
    return t;
}

Resizer::Resizer(Kernels k) : vector_(k == Kernels::fastest && have_avx2()) {}

void Resizer::resize(const Image& src, std::uint32_t out_w, std::uint32_t out_h, Image& dst) {
    prepare(src, out_w, out_h, dst);
    resize_rows(src, dst, 0, out_h, 0);
}

void Resizer::prepare(const Image& src, std::uint32_t out_w, std::uint32_t out_h, Image& dst) {
    if (vertical_.in != src.height || vertical_.out != out_h) {
        vertical_ = Taps::make(src.height, out_h, vertical_bits);
        // A weight of exactly 1 does not fit 16 bits; 1 - 2^-16 still rounds back to the input.
        vertical_w_.resize(vertical_.w.size());
        for (std::size_t i = 0; i < vertical_.w.size(); ++i)
            vertical_w_[i] = static_cast<std::uint16_t>(std::min<std::int32_t>(vertical_.w[i], 0xFFFF));
    }
    if (horizontal_.in != src.width || horizontal_.out != out_w) {
        horizontal_ = Taps::make(src.width, out_w, horizontal_bits);
        horizontal_pairs_ = (horizontal_.n + 1) / 2;
        horizontal_w_.assign(std::size_t{(out_w + 1) / 2} * horizontal_pairs_ * 16, 0);
        for (std::uint32_t i = 0; i < out_w; ++i)
            for (std::uint32_t k = 0; k < horizontal_.n; ++k) {
                // Tap k of pixel i sits in pair k / 2 of pixels i and i + 1 (i even), in the
                // lane i % 2, at slot k % 2 of every channel.
                std::int16_t* lane = horizontal_w_.data() + (std::size_t{i / 2} * horizontal_pairs_ + k / 2) * 16 + i % 2 * 8;
                for (int c = 0; c < 4; ++c)
                    lane[c * 2 + k % 2] = static_cast<std::int16_t>(horizontal_.w[std::size_t{i} * horizontal_.n + k]);
            }
    }
    dst.reshape(out_w, out_h);
    for (Scratch& s : lanes_) {  // sized here, so that making rows allocates nothing
        s.row.resize(std::size_t{src.width} * 4 + row_slack);
        s.rows.resize(vertical_.n);
        s.next.resize(vertical_.n);
    }
}

void Resizer::resize_rows(const Image& src, Image& dst, std::uint32_t from, std::uint32_t to, int lane) {
    if (dst.width == 0 || src.width == 0 || src.height == 0) return;
    Scratch& s = lanes_[lane];
    const std::size_t row_bytes = std::size_t{src.width} * 4;
    const std::uint32_t n = vertical_.n;
    const std::uint8_t** rows = s.rows.data();
    for (std::uint32_t y = from; y < to; ++y) {
        const std::uint32_t first = vertical_.first[y];
        for (std::uint32_t k = 0; k < n; ++k) rows[k] = src.row(first + k);
        const std::uint16_t* w = vertical_w_.data() + std::size_t{y} * n;
#ifdef TARVIN_AVX2
        if (vector_) {
            std::uint32_t m = 0;  // rows the next output row reads and this one does not
            if (y + 1 < to) {
                const std::uint32_t next = vertical_.first[y + 1];
                for (std::uint32_t r = std::max(first + n, next); r < next + n; ++r) s.next[m++] = src.row(r);
            }
            blend_rows_avx2(rows, w, n, s.row.data(), row_bytes, s.next.data(), m);
            blend_pixels_avx2(s.row.data(), horizontal_, horizontal_w_.data(), horizontal_pairs_, dst.row(y));
        } else
#endif
        {
            blend_rows_portable(rows, w, n, s.row.data(), 0, row_bytes);
            blend_pixels_portable(s.row.data(), horizontal_, 0, dst.row(y));
        }
    }
}

}  // namespace tarvin::control
