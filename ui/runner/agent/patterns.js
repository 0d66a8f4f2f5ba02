// The word patterns behind the runner's local safety rules. They carry no `u` flag on purpose:
// without it `\b` knows only ASCII letters, digits and underscore as word characters, so Persian
// words never form a boundary, and `i` folds ASCII letters only.

export const SENSITIVE = /(ارسال|بفرست|فرستادن|پرداخت|خرید|بخر|حذف|پاک کردن|ثبت نهایی|تایید نهایی|تأیید نهایی|انتشار|منتشر|انتقال|واریز|سفارش|\bsend\b|\bsubmit\b|\bpay\b|purchase|\bbuy\b|checkout|\bdelete\b|\bremove\b|discard|publish|transfer|place order|\bconfirm\b)/i;

export const MESSENGER = /(telegram|whatsapp|outlook|mail|thunderbird|skype|teams|slack|discord|signal|bale|eitaa|rubika|soroush|تلگرام|واتس|بله|ایتا|روبیکا)/i;

// The second group holds Linux terminals and password managers, as the Linux focus query names
// them (AT-SPI application names or window classes). They are whole words only, because short
// names such as "foot" or "kitty" also occur inside ordinary words; names that already contain
// "terminal" or "keepass" (gnome-terminal-server, org.gnome.Terminal, xfce4-terminal, keepassxc)
// are caught by the first group.
export const BLOCKED_APP = /(1password|bitwarden|lastpass|keepass|dashlane|keychain|enpass|nordpass|terminal|iterm|powershell|pwsh|cmd\.exe|windowsterminal|wt\.exe|conhost|alacritty|wezterm)|\b(xterm|uxterm|konsole|kitty|tilix|terminator|urxvt|rxvt|foot|footclient|guake|yakuake|tilda|kgx|ptyxis|seahorse|kwalletmanager\d*)\b/i;

export const PAYMENT_TITLE = /(شاپرک|shaparak|درگاه پرداخت|پرداخت اینترنتی|اینترنت ?بانک|همراه ?بانک|internet ?bank|payment gateway)/i;

export const CLICKS = new Set(['click', 'double_click', 'right_click']);

// Enter in a messaging app may send a message: the keys exactly "enter" or "return", or a
// combination ending in one of them. Case counts, as the performer's key names do.
export function isEnter(keys) {
  if (typeof keys !== 'string') return false;
  return keys === 'enter' || keys === 'return' || keys.endsWith('+enter') || keys.endsWith('+return');
}
