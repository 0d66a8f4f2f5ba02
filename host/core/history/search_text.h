#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvin {

// Persian-aware search text: the indexed text and the query go through the same fold, so that
// Arabic yeh and kaf match the Persian letters, the zero-width non-joiner and white space are one
// space, short vowel marks and tatweel vanish, Persian, Arabic and Latin digits are the same
// digits, and Latin letters are lower case. Text that is not UTF-8 is read with U+FFFD.
std::string fold_search_text(std::string_view utf8);

// The same fold over scalar values, with `origin[i]` the index in `text` that folded scalar i
// came from.
std::u32string fold_search_text(std::u32string_view text, std::vector<std::size_t>& origin);

// The query as an FTS5 expression of quoted prefix terms, one per word of the folded query:
// nothing the person types is read as FTS syntax. Empty when the query has no word.
std::string fts_query(std::string_view query);

// Marks around the match in a snippet. The page escapes the snippet, then turns them into
// its own markup; they are removed from stored text first, so only the snippet's own appear.
inline constexpr std::string_view mark_open = "\uE000";
inline constexpr std::string_view mark_close = "\uE001";

// A piece of `text` around the first place a word of the query occurs (folded as above), that
// word marked, about `width` characters long with "…" where it was cut. The start of the text
// when no word occurs.
std::string search_snippet(std::string_view text, std::string_view query, std::size_t width = 80);

}  // namespace tarvin
