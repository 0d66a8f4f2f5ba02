// The direction a text takes from its first strong letter, as the browser's dir="auto" does:
// "rtl" for the right-to-left scripts, "ltr" for any other letter, null without a letter.
const FIRST_LETTER = /((?=[\p{Script=Arabic}\p{Script=Hebrew}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Adlam}])\p{L})|\p{L}/u;

export function firstStrong(text) {
  const m = FIRST_LETTER.exec(text);
  if (!m) return null;
  return m[1] ? 'rtl' : 'ltr';
}
