#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvin::control {

// One listed word or name; `whole` ones match only where no letter or digit adjoins them
// (short names such as "foot" or "bale" also occur inside ordinary words).
struct ListedWord {
    std::string_view text;
    bool whole = false;
};

// Words looked for in texts after both are folded (control/guard/text_fold.h). A listed word with
// blanks also matches the text written without them, as Persian writes «پاک‌کردن» beside
// «پاک کردن».
class WordList {
public:
    WordList(std::initializer_list<ListedWord> words);

    // The first listed word that the text holds, as listed; nothing when it holds none.
    std::optional<std::string> find(std::string_view text) const;
    bool hits(std::string_view text) const { return find(text).has_value(); }

private:
    struct Entry {
        std::string listed;
        std::u32string folded;
        std::u32string compact;  // folded without blanks; empty when it has none
        bool whole;
    };
    std::vector<Entry> entries_;
};

}  // namespace tarvin::control
