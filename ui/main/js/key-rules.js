// How the page reads keys: input-method compositions, the send key, and shortcut names that
// do not depend on the keyboard layout.
import { pref } from './prefs.js';

// keyCode 229 marks a key that an input method takes (WebKit sends it for the key that ends a
// composition, after isComposing is already false).
export const composing = (e) => Boolean(e.isComposing) || e.keyCode === 229;

// Enter sends and Shift+Enter breaks the line; with the Ctrl+Enter preference Enter breaks the
// line and only Ctrl+Enter sends.
export function isSendKey(e) {
  if (e.key !== 'Enter' || composing(e) || e.shiftKey || e.altKey) return false;
  return pref('send') === 'enter' || e.ctrlKey || e.metaKey;
}

// Keys by their place, so that Ctrl+N is Ctrl+N with a Persian layout too; a layout that has
// the sign on a key of its own (a "+" key, a keypad) gives it by its name.
const PLACES = {
  KeyN: 'n', KeyL: 'l', KeyC: 'c', KeyK: 'k', KeyF: 'f', Comma: ',', Slash: '/', Equal: '=', Minus: '-', Digit0: '0',
  NumpadAdd: '=', NumpadSubtract: '-', Numpad0: '0',
};
const SIGNS = { '+': '=', '=': '=', '-': '-', 0: '0', '/': '/', ',': ',' };

// "ctrl+n", "ctrl+shift+c", "ctrl+=": Ctrl (or the Super/Command key) held, Alt not; nothing
// for other keys.
export function comboOf(e) {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return '';
  const key = PLACES[e.code] ?? SIGNS[e.key] ?? '';
  if (!key) return '';
  // Shift is part of "+" on most layouts, so it counts only for letters.
  const shift = e.shiftKey && /^[a-z]$/.test(key) ? 'shift+' : '';
  return `ctrl+${shift}${key}`;
}
