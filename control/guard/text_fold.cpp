/*
 * Folds a UTF-8 text in three steps: ICU NFKC and case folding, then a character pass that drops
 * invisible characters, writes Arabic yeh and kaf as the Persian letters and squeezes white space,
 * then the ICU spoof checker's skeleton. The checker is opened once and shared by every call; when
 * it could not be opened, or the skeleton call fails, the squeezed text is returned as it stands.
 */
#include "control/guard/text_fold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <memory>

namespace tarvin::control {

namespace {

struct SpoofClose {
    void operator()(USpoofChecker* c) const { uspoof_close(c); }
};

// Opened once; ICU allows concurrent skeleton calls on a checker that is no longer changed.
const USpoofChecker* spoof_checker() {
    static const std::unique_ptr<USpoofChecker, SpoofClose> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        // A failed open leaves a null checker, which fold_text reads as no skeleton step.
        std::unique_ptr<USpoofChecker, SpoofClose> c(uspoof_open(&status));
        if (U_FAILURE(status)) c.reset();
        return c;
    }();
    return checker.get();
}

bool dropped(UChar32 c) {
    return c == 0x0640                      // tatweel
           || (c >= 0x200B && c <= 0x200F)  // zero-width space, joiners, direction marks
           || c == 0x2060 || c == 0xFEFF    // word joiner, zero-width no-break space
           || (c >= 0x202A && c <= 0x202E)  // embeddings and overrides
           || (c >= 0x2066 && c <= 0x2069)  // isolates
           || c == 0x061C;                  // Arabic letter mark
}

UChar32 persian(UChar32 c) {
    if (c == 0x064A || c == 0x0649) return 0x06CC;  // Arabic yeh, alef maksura
    if (c == 0x0643) return 0x06A9;                 // Arabic kaf
    return c;
}

}  // namespace

std::string fold_text(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // When the NFKC instance cannot be had, the text goes on unnormalized.
    if (const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status); U_SUCCESS(status))
        text = nfkc->normalize(text, status);
    text.foldCase();

    icu::UnicodeString plain;
    bool blank = false;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (dropped(c)) continue;
        // White space only sets a pending blank, and only once a character has been kept, so
        // leading and trailing runs vanish: "  a \t b " becomes "a b". Dropped characters do not
        // clear a pending blank.
        if (u_isUWhiteSpace(c)) {
            blank = !plain.isEmpty();
            continue;
        }
        if (blank) plain.append(UChar(u' '));
        blank = false;
        plain.append(persian(c));
    }

    icu::UnicodeString skeleton;
    status = U_ZERO_ERROR;
    if (const USpoofChecker* checker = spoof_checker())
        uspoof_getSkeletonUnicodeString(checker, 0, plain, skeleton, &status);
    if (!spoof_checker() || U_FAILURE(status)) skeleton = plain;
    std::string out;
    skeleton.toUTF8String(out);
    return out;
}

}  // namespace tarvin::control
