/*
 * Folds text so that the indexed text and a query compare alike, and builds two things from a
 * query: the FTS5 match expression and a snippet with the match marked. The scalar form of
 * fold_search_text also records, for each folded scalar, where it came from in the unfolded text;
 * search_snippet uses that to carry a match found in folded text back to the original characters.
 * words_of splits the folded query at its spaces, and both fts_query and search_snippet use it, so
 * the words searched are the words marked.
 */
#include "host/core/history/search_text.h"

#include <algorithm>

#include "base/unicode_text.h"

namespace tarvin {

namespace {

// The text is decoded as it is first; only when that fails is it repaired to valid UTF-8, after
// which the second decode is expected to succeed.
std::u32string read_utf8(std::string_view utf8) {
    if (auto text = decode_utf8(utf8)) return *text;
    return *decode_utf8(to_valid_utf8(utf8));
}

// U+E000 and U+E001, the snippet marks, are dropped here too, so stored text cannot put its own
// marks into the index or a query.
bool is_mark(char32_t c) {
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x0610 && c <= 0x061A) || c == 0x0640 ||
           c == 0xE000 || c == 0xE001;
}

bool is_space(char32_t c) {
    return c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x200C || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

char32_t fold_letter(char32_t c) {
    if (c == 0x064A || c == 0x0649) return 0x06CC;        // Arabic yeh, alef maksura → Persian yeh
    if (c == 0x0643) return 0x06A9;                       // Arabic kaf → keheh
    // Persian and Arabic-Indic digits map by offset, e.g. U+06F3 and U+0663 both become '3'.
    if (c >= 0x06F0 && c <= 0x06F9) return U'0' + (c - 0x06F0);
    if (c >= 0x0660 && c <= 0x0669) return U'0' + (c - 0x0660);
    if (c >= U'A' && c <= U'Z') return c + (U'a' - U'A');
    return c;
}

std::vector<std::u32string> words_of(std::string_view query) {
    std::vector<std::size_t> origin;
    const std::u32string folded = fold_search_text(read_utf8(query), origin);
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : folded) {
        if (c != U' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

std::u32string fold_search_text(std::u32string_view text, std::vector<std::size_t>& origin) {
    std::u32string out;
    origin.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (is_mark(c)) continue;
        if (is_space(c)) {
            // A run of spaces becomes one space, and origin records only the first of the run.
            if (!out.empty() && out.back() == U' ') continue;
            out += U' ';
        } else {
            out += fold_letter(c);
        }
        // Reached for each scalar kept, so origin.size() equals out.size() and origin[i] is
        // ascending.
        origin.push_back(i);
    }
    return out;
}

std::string fold_search_text(std::string_view utf8) {
    std::vector<std::size_t> origin;
    return encode_utf8(fold_search_text(read_utf8(utf8), origin));
}

std::string fts_query(std::string_view query) {
    std::string out;
    for (const auto& word : words_of(query)) {
        std::string quoted = "\"";
        for (char c : encode_utf8(word)) {
            // Inside an FTS5 string a double quote is written twice, so the word ab"c becomes the
            // term "ab""c"*.
            if (c == '"') quoted += '"';
            quoted += c;
        }
        if (!out.empty()) out += ' ';
        // Each word is a prefix term, and FTS5 requires all terms separated by spaces to occur.
        out += quoted + "\"*";
    }
    return out;
}

std::string search_snippet(std::string_view utf8, std::string_view query, std::size_t width) {
    std::u32string text = read_utf8(utf8);
    // The marks are removed before folding, so origin indexes the very text that is cut and
    // returned.
    std::erase_if(text, [](char32_t c) { return c == 0xE000 || c == 0xE001; });
    std::vector<std::size_t> origin;
    const std::u32string folded = fold_search_text(text, origin);
    std::size_t found = std::u32string::npos;
    std::size_t length = 0;
    for (const auto& word : words_of(query)) {
        const std::size_t at = folded.find(word);
        // The earliest place any word occurs wins; a word not found gives npos, which never beats
        // the current best.
        if (at < found) {
            found = at;
            length = word.size();
        }
    }
    auto flat = [](std::u32string piece) {
        std::replace_if(piece.begin(), piece.end(), [](char32_t c) { return c == U'\n' || c == U'\r' || c == U'\t'; }, U' ');
        return encode_utf8(piece);
    };
    if (found == std::u32string::npos) {
        const bool cut = text.size() > width;
        // The width counts scalar values, not bytes.
        return flat(text.substr(0, width)) + (cut ? "…" : "");
    }
    const std::size_t begin = origin[found];
    // The match ends where the first folded scalar after it came from; a match at the end of the
    // folded text runs to the end of the text.
    const std::size_t end = found + length < origin.size() ? origin[found + length] : text.size();
    // A third of the width left over goes before the match. With width 80 and a 5-character match,
    // before = 25, so the piece starts 25 characters ahead of the match.
    const std::size_t before = width > (end - begin) ? (width - (end - begin)) / 3 : 0;
    const std::size_t from = begin > before ? begin - before : 0;
    // The max keeps the whole match even when it is longer than the width.
    const std::size_t to = std::min(text.size(), std::max(end, from + width));
    return (from > 0 ? "…" : "") + flat(text.substr(from, begin - from)) + std::string(mark_open) +
           flat(text.substr(begin, end - begin)) + std::string(mark_close) + flat(text.substr(end, to - end)) +
           (to < text.size() ? "…" : "");
}

}  // namespace tarvin
