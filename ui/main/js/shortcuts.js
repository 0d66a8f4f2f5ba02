// The page's keyboard shortcuts, and the sheet that lists them (Ctrl+/). None fires while an
// input method composes; with the sign-in page or a dialog in front only the zoom keys work.
import { $ } from './dom.js';
import { esc } from './format.js';
import { newChat } from './conversations.js';
import { focusSearch } from './conv-search.js';
import { tab } from './shell.js';
import { openSettings } from './settings.js';
import { copyLastReply } from './message-actions.js';
import { zoomBy } from './prefs.js';
import { modal } from './dialog.js';
import { comboOf, composing } from './key-rules.js';
import { onWire } from './hooks.js';

function focusComposer() {
  tab('chat');
  $('input').focus();
}

let sheet = null;

// `keys` as the sheet shows them; `always`: also over the sign-in page and dialogs.
export const SHORTCUTS = [
  { combo: 'ctrl+n', keys: 'Ctrl+N', label: 'گفتگوی تازه', run: () => { tab('chat'); newChat(); } },
  { combo: 'ctrl+l', keys: 'Ctrl+L', label: 'رفتن به جای نوشتن پیام', run: focusComposer },
  { combo: 'ctrl+k', keys: 'Ctrl+K', label: 'جستجو در گفتگوها', run: focusSearch },
  { combo: 'ctrl+,', keys: 'Ctrl+,', label: 'تنظیمات', run: () => openSettings() },
  { combo: 'ctrl+shift+c', keys: 'Ctrl+Shift+C', label: 'کپی آخرین پاسخ', run: () => copyLastReply() },
  { combo: 'ctrl+=', keys: 'Ctrl+=', label: 'بزرگ‌تر کردن صفحه', run: () => zoomBy(1), always: true },
  { combo: 'ctrl+-', keys: 'Ctrl+-', label: 'کوچک‌تر کردن صفحه', run: () => zoomBy(-1), always: true },
  { combo: 'ctrl+0', keys: 'Ctrl+0', label: 'اندازه‌ی اصلی صفحه', run: () => zoomBy(0), always: true },
  { combo: 'ctrl+/', keys: 'Ctrl+/', label: 'همین فهرست میان‌برها', run: () => sheet.open() },
];

// Keys of the composer, listed beside the shortcuts.
const COMPOSER_KEYS = [
  ['Enter', 'فرستادن پیام (یا Ctrl+Enter، به انتخاب تو در تنظیمات)'],
  ['Shift+Enter', 'رفتن به سطر بعد'],
  ['Esc', 'توقف پاسخی که در راه است'],
];

// The app is in front when it shows and no dialog has made it inert.
const appInFront = () => !$('app').hidden && !$('app').inert;

function onKey(e) {
  if (composing(e)) return;
  const combo = comboOf(e);
  const shortcut = combo && SHORTCUTS.find((s) => s.combo === combo);
  if (!shortcut || (!shortcut.always && !appInFront())) return;
  e.preventDefault();
  shortcut.run();
}

function listKeys() {
  const rows = [...SHORTCUTS.map((s) => [s.keys, s.label]), ...COMPOSER_KEYS];
  $('keys-list').innerHTML = rows.map(([keys, label]) => `<tr><td><kbd dir="ltr">${esc(keys)}</kbd></td>`
    + `<td>${esc(label)}</td></tr>`).join('');
}

onWire(() => {
  sheet = modal({ backdrop: $('keys'), box: $('keys-box') });
  listKeys();
  $('keys-close').addEventListener('click', () => sheet.close());
  $('st-keys').addEventListener('click', () => sheet.open());
  document.addEventListener('keydown', onKey);
});
