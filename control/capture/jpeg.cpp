#include "control/capture/jpeg.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>
#include <jerror.h>
#include <jpegint.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "control/capture/huffman_counts.h"

// libjpeg's builder of a length-limited Huffman table from symbol counts: exported by the
// library and used by its own statistics pass, but declared only in a header it keeps private.
extern "C" void jpeg_gen_optimal_table(j_compress_ptr cinfo, JHUFF_TBL* htbl, long freq[]);

namespace tarvin::control {

namespace {

// libjpeg writes a whole MCU row (16 pixel rows at 4:2:0) at a time.
constexpr std::uint32_t rows_per_step = 16;

// The output goes to a buffer sized for the worst case up front; running out is an error.
void no_op(j_compress_ptr) {}
boolean buffer_full(j_compress_ptr c) {
    ERREXIT(c, JERR_BUFFER_SIZE);
    return FALSE;
}

}  // namespace

struct JpegEncoder::State {
    struct ErrorExit {
        jpeg_error_mgr mgr;
        std::jmp_buf jump;
        char message[JMSG_LENGTH_MAX];
    };

    // libjpeg's errors end in a jump back to the encode, never in a return or an exception.
    static void on_error(j_common_ptr c) {
        auto* e = reinterpret_cast<ErrorExit*>(c->err);
        c->err->format_message(c, e->message);
        std::longjmp(e->jump, 1);
    }

    jpeg_compress_struct c{};
    ErrorExit error{};
    jpeg_destination_mgr dest{};
    std::vector<std::uint8_t> out;
    bool created = false;

    // Huffman tables fitted to the picture. libjpeg keeps the quantised blocks of the whole
    // picture and codes them in a second pass, after a first that counts their symbols; its
    // counting walks all 63 coefficients of every block, while ours walks only the non-zero
    // ones, so the first pass's methods are ours and the second's are the library's.
    jpeg_entropy_encoder library_entropy{};
    SymbolCounts dc_counts[NUM_HUFF_TBLS]{};
    SymbolCounts ac_counts[NUM_HUFF_TBLS]{};
    int last_dc[MAX_COMPS_IN_SCAN]{};

    State() {
        c.err = jpeg_std_error(&error.mgr);
        error.mgr.error_exit = on_error;
        error.message[0] = '\0';
        dest.init_destination = no_op;
        dest.empty_output_buffer = buffer_full;
        dest.term_destination = no_op;
    }
    ~State() {
        if (created) jpeg_destroy_compress(&c);
    }

    // libjpeg allocates its working memory here, and reports a failure by the same jump.
    bool create() {
        if (setjmp(error.jump) != 0) return false;
        jpeg_create_compress(&c);
        c.dest = &dest;
        c.client_data = this;
        created = true;
        return true;
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    static State& of(j_compress_ptr c) { return *static_cast<State*>(c->client_data); }

    // Called once jpeg_start_compress has readied the statistics pass.
    void count_symbols_ourselves() {
        library_entropy = *c.entropy;
        for (auto& counts : dc_counts) counts.fill(0);
        for (auto& counts : ac_counts) counts.fill(0);
        std::fill(std::begin(last_dc), std::end(last_dc), 0);
        c.entropy->encode_mcu = count_mcu;
        c.entropy->finish_pass = fit_tables;
        c.entropy->start_pass = start_coding;
    }

    static boolean count_mcu(j_compress_ptr c, JBLOCKROW* mcu) {
        State& s = of(c);
        for (int b = 0; b < c->blocks_in_MCU; ++b) {
            const int ci = c->MCU_membership[b];
            const jpeg_component_info* comp = c->cur_comp_info[ci];
            static_assert(std::is_same_v<JCOEF, std::int16_t>);
            const JCOEF* block = mcu[b][0];
            if (!count_block(block, s.last_dc[ci], s.dc_counts[comp->dc_tbl_no], s.ac_counts[comp->ac_tbl_no]))
                ERREXIT(c, JERR_BAD_DCT_COEF);
            s.last_dc[ci] = block[0];
        }
        return TRUE;
    }

    static void fit_tables(j_compress_ptr c) {
        State& s = of(c);
        bool dc_done[NUM_HUFF_TBLS] = {}, ac_done[NUM_HUFF_TBLS] = {};
        for (int ci = 0; ci < c->comps_in_scan; ++ci) {
            const jpeg_component_info* comp = c->cur_comp_info[ci];
            if (!dc_done[comp->dc_tbl_no]) {
                fit(c, c->dc_huff_tbl_ptrs[comp->dc_tbl_no], s.dc_counts[comp->dc_tbl_no]);
                dc_done[comp->dc_tbl_no] = true;
            }
            if (!ac_done[comp->ac_tbl_no]) {
                fit(c, c->ac_huff_tbl_ptrs[comp->ac_tbl_no], s.ac_counts[comp->ac_tbl_no]);
                ac_done[comp->ac_tbl_no] = true;
            }
        }
    }

    static void fit(j_compress_ptr c, JHUFF_TBL*& table, SymbolCounts& counts) {
        if (table == nullptr) table = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(c));
        jpeg_gen_optimal_table(c, table, counts.data());
    }

    // The coding pass: the library's own methods from here on.
    static void start_coding(j_compress_ptr c, boolean gather_statistics) {
        *c->entropy = of(c).library_entropy;
        c->entropy->start_pass(c, gather_statistics);
    }

    // Nothing in this frame has a destructor, so libjpeg's jump out of it skips none.
    bool compress(const std::uint8_t* pixels, std::uint32_t w, std::uint32_t h, int quality, const RowsReady& ready) {
        if (setjmp(error.jump) != 0) {
            jpeg_abort_compress(&c);
            return false;
        }
        dest.next_output_byte = out.data();
        dest.free_in_buffer = out.size();
        c.image_width = w;
        c.image_height = h;
        c.input_components = 4;
        c.in_color_space = JCS_EXT_RGBX;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, quality, TRUE);
        c.dct_method = quality >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
        jpeg_set_colorspace(&c, JCS_YCbCr);
        c.comp_info[0].h_samp_factor = 2;
        c.comp_info[0].v_samp_factor = 2;
        c.optimize_coding = TRUE;
        jpeg_start_compress(&c, TRUE);
        count_symbols_ourselves();
        JSAMPROW rows[rows_per_step];
        const std::size_t stride = std::size_t{w} * 4;
        for (std::uint32_t y = 0; y < h;) {
            const std::uint32_t n = std::min(rows_per_step, h - y);
            if (ready) ready(y + n);
            for (std::uint32_t i = 0; i < n; ++i) rows[i] = const_cast<JSAMPROW>(pixels + (y + i) * stride);
            y += jpeg_write_scanlines(&c, rows, n);
        }
        jpeg_finish_compress(&c);
        return true;
    }
};

JpegEncoder::JpegEncoder() = default;
JpegEncoder::~JpegEncoder() = default;

Result<std::span<const std::uint8_t>> JpegEncoder::encode_rgbx(const std::uint8_t* pixels, std::uint32_t w,
                                                               std::uint32_t h, int quality, const RowsReady& ready) {
    if (w == 0 || h == 0 || w > JPEG_MAX_DIMENSION || h > JPEG_MAX_DIMENSION)
        return fail(ErrorKind::unavailable,
                    "cannot encode an image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
    if (!state_) {
        auto state = std::make_unique<State>();
        if (!state->create()) return fail(ErrorKind::unavailable, state->error.message);
        state_ = std::move(state);
    }
    // At most 3 bytes a pixel of the picture padded to whole 16 x 16 blocks, and the headers:
    // the bound libjpeg-turbo gives for 4:2:0.
    const std::size_t bound = ((std::size_t{w} + 15) & ~std::size_t{15}) * ((std::size_t{h} + 15) & ~std::size_t{15}) * 3 + 2048;
    if (state_->out.size() < bound) state_->out.resize(bound);
    if (!state_->compress(pixels, w, h, quality, ready)) return fail(ErrorKind::unavailable, state_->error.message);
    return std::span<const std::uint8_t>(state_->out.data(), state_->out.size() - state_->dest.free_in_buffer);
}

}  // namespace tarvin::control
