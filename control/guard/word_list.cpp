/*
 * Matches listed words against texts with both folded by fold_text and decoded to UTF-32, so
 * positions and word boundaries are counted in characters. Each entry keeps its folded form and,
 * when that has blanks, a blank-free form tried against the text with its blanks removed.
 */
#include "control/guard/word_list.h"

#include <unicode/uchar.h>

#include "base/unicode_text.h"
#include "control/guard/text_fold.h"

namespace tarvin::control {

namespace {

// A folded text that does not decode becomes empty and so matches nothing.
std::u32string folded32(std::string_view text) { return decode_utf8(fold_text(text)).value_or(U""); }

std::u32string without_blanks(std::u32string s) {
    std::erase(s, U' ');
    return s;
}

bool word_char(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return u_isalnum(static_cast<UChar32>(c)) || type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK ||
           type == U_ENCLOSING_MARK;
}

bool holds(std::u32string_view text, std::u32string_view word, bool whole) {
    if (word.empty()) return false;
    // Every occurrence is tried, overlapping ones too, until one has no word character on either
    // side; marks count as word characters, so a combining mark after a match joins it to the
    // word.
    for (std::size_t at = text.find(word); at != std::u32string_view::npos; at = text.find(word, at + 1)) {
        if (!whole) return true;
        const std::size_t end = at + word.size();
        const bool open_before = at == 0 || !word_char(text[at - 1]);
        const bool open_after = end == text.size() || !word_char(text[end]);
        if (open_before && open_after) return true;
    }
    return false;
}

}  // namespace

WordList::WordList(std::initializer_list<ListedWord> words) {
    for (const ListedWord& w : words) {
        Entry e{std::string(w.text), folded32(w.text), {}, w.whole};
        if (e.folded.find(U' ') != std::u32string::npos) e.compact = without_blanks(e.folded);
        entries_.push_back(std::move(e));
    }
}

std::optional<std::string> WordList::find(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    const std::u32string folded = folded32(text);
    const std::u32string compact = without_blanks(folded);
    // Entries are tried in list order, so the earliest listed match wins; an empty compact never
    // matches, since holds refuses empty words.
    for (const Entry& e : entries_)
        if (holds(folded, e.folded, e.whole) || holds(compact, e.compact, e.whole)) return e.listed;
    return std::nullopt;
}

}  // namespace tarvin::control
