#pragma once
#include <string>
#include <string_view>

namespace tarvin::control {

// A text folded for matching words and names in it, never for showing: NFKC, case folded,
// Arabic yeh and kaf written as the Persian letters, tatweel, zero-width characters and bidi
// controls dropped, every run of white space one blank, and letters that look alike in Latin,
// Cyrillic and Greek (and other confusables) brought to one skeleton. Two texts that read
// alike fold alike. Invalid UTF-8 reads as U+FFFD.
std::string fold_text(std::string_view utf8);

}  // namespace tarvin::control
