// Key combinations: whatever the text, parsing answers 1 to 50 keys, each the key of its piece,
// or a failure that names the piece at fault.
#include <string>
#include <vector>

#include "control/input/keys.h"
#include "tests/fuzz/check.h"

using namespace tarvin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text_of(data, size);
    std::vector<std::string_view> pieces;
    // Splits the text at each '+' into non-empty pieces; "ctrl++a" gives "ctrl" and "a". Empty
    // pieces from adjacent or trailing pluses are dropped, and at <= size covers the last piece.
    for (std::size_t at = 0; at <= text.size();) {
        // find gives npos once no '+' is left; min clamps that to the text's end.
        const std::size_t plus = std::min(text.find('+', at), text.size());
        if (plus > at) pieces.push_back(text.substr(at, plus - at));
        at = plus + 1;
    }
    const auto keys = control::parse_keys(text);
    if (keys) {
        fuzz::check(!keys->empty() && keys->size() <= control::max_key_pieces, "1 to 50 keys");
        fuzz::check(keys->size() == pieces.size(), "one key per piece");
        for (std::size_t i = 0; i < pieces.size(); ++i)
            fuzz::check((*keys)[i] == control::key_of(pieces[i]), "each key is its piece's");
    } else if (pieces.empty()) {
        // No non-empty piece, as with empty text or pluses only, must fail with the no-key
        // message.
        fuzz::check(keys.error() == "کلیدی داده نشد", "no piece: no key given");
    } else {
        // Otherwise the failure must carry the unknown-key prefix, unless there were more pieces
        // than max_key_pieces.
        fuzz::check(keys.error().starts_with("کلید ناشناخته: ") || pieces.size() > control::max_key_pieces,
                    "a failure names an unknown piece or too many pieces");
    }
    return 0;
}
