// The word patterns behind the runner's local safety rules. They carry no `u` flag on purpose:
// without it `\b` knows only ASCII letters, digits and underscore as word characters, so Persian
// words never form a boundary, and `i` folds ASCII letters only.

export const SENSITIVE = /(ارسال|بفرست|فرستادن|پرداخت|بپرداز|خرید|بخر|حذف|پاک کردن|ثبت|تایید|تأیید|انتشار|منتشر|انتقال|واریز|سفارش|\bsend\b|\bsubmit\b|\bpay\b|purchase|\bbuy\b|checkout|\bdelete\b|\bremove\b|discard|publish|transfer|place order|\bconfirm\b)/i;

export const MESSENGER = /(telegram|whatsapp|outlook|mail|thunderbird|skype|teams|slack|discord|signal|bale|eitaa|rubika|soroush|\belement\b|تلگرام|واتس|بله|ایتا|روبیکا|سروش)/i;

// The second group holds Linux terminals and password managers, as the Linux focus query names
// them (AT-SPI application names, shown names or window classes). They are whole words only,
// because short names such as "foot" or "kitty" also occur inside ordinary words; "console"
// covers GNOME's console by its shown name and by org.gnome.Console. Names that already contain
// "terminal" or "keepass" (gnome-terminal-server, org.gnome.Terminal, xfce4-terminal, keepassxc)
// are caught by the first group.
export const BLOCKED_APP = /(1password|bitwarden|lastpass|keepass|keeweb|dashlane|keychain|enpass|nordpass|proton ?pass|terminal|iterm|powershell|pwsh|cmd\.exe|windowsterminal|wt\.exe|conhost|alacritty|wezterm|ghostty|roxterm|cool-retro-term)|\b(xterm|uxterm|konsole|kitty|tilix|terminator|terminology|sakura|st-256color|black ?box|urxvt|rxvt|foot|footclient|guake|yakuake|tilda|kgx|ptyxis|console|seahorse|passwords and keys|kwalletmanager\d*)\b/i;

export const PAYMENT_TITLE = /(شاپرک|shaparak|درگاه پرداخت|پرداخت اینترنتی|اینترنت ?بانک|همراه ?بانک|internet ?bank|payment gateway)/i;

export const CLICKS = new Set(['click', 'double_click', 'right_click']);

// Persian as people type it: Arabic yeh and kaf stand for the Persian letters, and a
// zero-width non-joiner or any Unicode space separates words like a plain blank. Only the text
// a pattern is tested on is changed, never the text shown.
// Compatibility forms (NFKC) fold too, and tatweel, the other zero-width characters and bidi
// controls, which only hide a word, drop out.
export function normalise(s) {
  return s.normalize('NFKC').replace(/[\u064a\u0649]/g, '\u06cc').replace(/\u0643/g, '\u06a9')
    .replace(/[\u200c\p{Zs}]/gu, ' ').replace(/[\u0640\u061c\u200b\u200d-\u200f\u202a-\u202e\u2060\u2066-\u2069\ufeff]/g, '');
}

export const hits = (pattern, s) => pattern.test(normalise(s));

// The keys the performer presses for a combination: every "+" splits, empty pieces drop out.
const pieces = (keys) => (typeof keys === 'string' ? keys.split('+').filter((p) => p !== '') : []);
const named = (piece) => piece.trim().toLowerCase();

// Enter in a messaging app may send a message. A held Enter sends as surely as a clicked one,
// so any piece counts, in any case and with blanks around it; so does a line break as the key.
const isEnter = (p) => ['enter', 'return'].includes(named(p)) || (named(p) === '' && /[\r\n]/.test(p));
export const pressesEnter = (keys) => pieces(keys).some(isEnter);

// Typed text with a line break is Enter pressed inside it.
export const hasLineBreak = (s) => typeof s === 'string' && /[\r\n\u2028\u2029]/.test(s);

const CONTROL = new Set(['ctrl', 'control', 'cmd', 'command', 'meta', 'super', 'win']);
const printable = (p) => [...p].length === 1 && !/\p{Cc}/u.test(p);

// Whether a combination puts text where the focus is, pressed piece by piece as the performer
// does: a printable key (or space) while no Control or Command is held, or a paste (V under
// Control or Command, Insert under Shift).
export function putsText(keys) {
  let control = false;
  let shift = false;
  for (const p of pieces(keys)) {
    const k = named(p);
    if (CONTROL.has(k)) control = true;
    else if (k === 'shift') shift = true;
    else if (control ? k === 'v' : k === 'space' || printable(p)) return true;
    else if (shift && k === 'insert') return true;
  }
  return false;
}

const MODIFIERS = new Set([...CONTROL, 'shift', 'alt', 'opt', 'option']);

// Whether a combination presses more than one key that acts by itself: the performer presses
// them one after the other, so one stopped at a later key has already pressed an earlier one.
export const pressesSeveral = (keys) => pieces(keys).filter((p) => !MODIFIERS.has(named(p))).length > 1;
