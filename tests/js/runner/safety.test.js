// The runner's local safety rules: word patterns, blocked windows, confirmation decisions and
// the Persian words shown for actions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BLOCKED_APP, MESSENGER, PAYMENT_TITLE, SENSITIVE, hits, pressesSeveral, putsText } from '../../../ui/runner/agent/patterns.js';
import { blockedReason, clip, confirmText, describe } from '../../../ui/runner/agent/safety.js';
import { needsYes } from '../../../ui/runner/agent/confirm.js';
import { BLOCKED_APP_REASON, BLOCKED_PAGE_REASON } from '../../../ui/runner/agent/texts.js';

const ZWNJ = '\u200c';
const NBSP = '\u00a0';

test('word patterns match as written, ASCII word boundaries only', () => {
  const cases = [
    [SENSITIVE, 'Send', true],
    [SENSITIVE, 'ارسال پیام', true],
    [SENSITIVE, 'ارسالها', true], // Persian words also inside longer words
    [SENSITIVE, 'Resend', false],
    [SENSITIVE, 'Sending', false],
    [SENSITIVE, 'send_now', false], // the underscore is a word character
    [SENSITIVE, 'submit-form', true],
    [SENSITIVE, 'PayPal', false],
    [SENSITIVE, 'PAY NOW', true],
    [SENSITIVE, 'Checkout now', true],
    [SENSITIVE, 'Confirmation', false],
    [SENSITIVE, 'Place order', true],
    [SENSITIVE, 'Placeorder', false],
    [SENSITIVE, 'Open', false],
    [SENSITIVE, 'ثبت', true],
    [SENSITIVE, 'تأیید', true],
    [SENSITIVE, 'بپرداز', true],
    [SENSITIVE, 'ار\u200bسال', true], // a zero-width space inside the word
    [SENSITIVE, '\u202eSend', true], // a bidi override before it
    [SENSITIVE, 'Ｓｅｎｄ', true], // full-width letters
    [SENSITIVE, 'ارســال', true], // tatweel
    [MESSENGER, 'سروش پلاس', true],
    [MESSENGER, 'Element - Room', true],
    [MESSENGER, 'Elemental', false],
    [MESSENGER, 'Inbox - Gmail', true],
    [MESSENGER, 'Slack', true],
    [MESSENGER, 'Notes', false],
    [BLOCKED_APP, 'Terminal', true],
    [BLOCKED_APP, 'iTerm2', true],
    [BLOCKED_APP, 'Keychain Access', true],
    [BLOCKED_APP, 'cmd.exe', true],
    [BLOCKED_APP, 'cmdXexe', false],
    [BLOCKED_APP, 'Firefox', false],
    [BLOCKED_APP, 'ghostty', true],
    [BLOCKED_APP, 'roxterm', true],
    [BLOCKED_APP, 'KeeWeb', true],
    [BLOCKED_APP, 'Proton Pass', true],
    [PAYMENT_TITLE, 'Internet Banking - Chromium', true],
    [PAYMENT_TITLE, 'internetbank', true],
    [PAYMENT_TITLE, 'اینترنت بانک', true],
    [PAYMENT_TITLE, 'اینترنتبانک', true],
    [PAYMENT_TITLE, 'درگاه پرداخت شاپرک', true],
  ];
  for (const [re, s, want] of cases) assert.equal(hits(re, s), want, `${re.source.slice(0, 20)}… on ${s}`);
});

// Arabic yeh (U+064A, U+0649) and kaf (U+0643), the zero-width non-joiner and Unicode spaces, as
// Persian is typed on many keyboards and pages.
test('Persian words are caught as people write them', () => {
  const cases = [
    [SENSITIVE, 'خريد'],
    [SENSITIVE, 'واريز وجه'],
    [SENSITIVE, 'تاييد نهايي'],
    [SENSITIVE, 'تأييد نهايى'],
    [SENSITIVE, 'پاك كردن'],
    [SENSITIVE, `پاک${ZWNJ}کردن`],
    [SENSITIVE, `پاک${NBSP}کردن`],
    [SENSITIVE, 'ثبت\u2009نهایی'],
    [SENSITIVE, `place${NBSP}order`],
    [PAYMENT_TITLE, 'شاپرك'],
    [PAYMENT_TITLE, 'اينترنت بانك'],
    [PAYMENT_TITLE, `اینترنت${ZWNJ}بانک ملت`],
    [PAYMENT_TITLE, `همراه${ZWNJ}بانک`],
    [PAYMENT_TITLE, 'درگاه\u202fپرداخت'],
    [MESSENGER, 'ايتا'],
    [BLOCKED_APP, `Passwords${NBSP}and Keys`],
  ];
  for (const [re, s] of cases) assert.ok(hits(re, s), `${re.source.slice(0, 20)}… on ${s}`);
  // Two words still need something between them.
  assert.equal(hits(SENSITIVE, 'پاککردن'), false);
});

test('Linux terminals and password managers are blocked by the names the focus query reports', () => {
  const blocked = [
    'xterm', 'XTerm', 'uxterm', 'konsole', 'kitty', 'tilix', 'terminator', 'urxvt', 'URxvt', 'foot',
    'footclient', 'Alacritty', 'gnome-terminal-server', 'org.gnome.Terminal', 'xfce4-terminal',
    'seahorse', 'KeePassXC', 'org.keepassxc.KeePassXC', 'guake', 'yakuake', 'kwalletmanager5',
    'terminology', 'Terminology', 'sakura', 'Sakura', 'st-256color', 'blackbox', 'Black Box',
    'com.raggesilver.BlackBox', 'org.gnome.Console', 'Console', 'kgx', 'Passwords and Keys',
  ];
  for (const app of blocked) assert.ok(hits(BLOCKED_APP, app), app);
  // Short names count only as whole words.
  const free = [
    'Football Manager', 'Footnotes', 'kittycat-viewer', 'gedit', 'Firefox', 'nautilus', 'Terminologies',
    'sakuragi', 'st', 'first-256colors', 'blackboxes', 'Consoles', 'Passwords', 'Keys',
  ];
  for (const app of free) assert.equal(hits(BLOCKED_APP, app), false, app);
});

test('blockedReason names the application first, then payment pages', () => {
  const cases = [
    [{ app: 'Terminal', title: 'bash' }, BLOCKED_APP_REASON('Terminal')],
    [{ app: 'iTerm2', title: '' }, BLOCKED_APP_REASON('iTerm2')],
    [{ app: 'Keychain Access' }, BLOCKED_APP_REASON('Keychain Access')],
    [{ app: 'gnome-terminal-server', title: 'Internet Banking' }, BLOCKED_APP_REASON('gnome-terminal-server')],
    [{ app: 'Chromium', title: 'Internet Banking - Chromium' }, BLOCKED_PAGE_REASON],
    [{ app: 'Chromium', title: `اینترنت${ZWNJ}بانک ملی` }, BLOCKED_PAGE_REASON],
    // The name is shown as the focus query gave it, not as it was matched.
    [{ app: `Passwords${NBSP}and Keys` }, BLOCKED_APP_REASON(`Passwords${NBSP}and Keys`)],
    [{ app: 'gedit', title: 'notes.txt' }, null],
    [{}, null],
  ];
  for (const [cap, want] of cases) assert.equal(blockedReason(cap), want, JSON.stringify(cap));
});

test('clip counts UTF-16 code units and treats a missing text as empty', () => {
  assert.equal(clip('x'.repeat(75), 60), `${'x'.repeat(60)}…`);
  assert.equal(clip('x'.repeat(60), 60), 'x'.repeat(60));
  assert.equal(clip(`${'x'.repeat(39)}😀`, 40), `${'x'.repeat(39)}\ud83d…`); // the emoji is two units
  assert.equal(clip(undefined, 5), '');
});

test('describe gives the short Persian words of each action kind', () => {
  const long = 'ب'.repeat(75);
  const cases = [
    [{ type: 'click', x: 1, y: 2, target: 'دکمه' }, 'کلیک: دکمه'],
    [{ type: 'click', x: 1, y: 2 }, 'کلیک'],
    [{ type: 'double_click', target: 'پوشه' }, 'دوبار کلیک: پوشه'],
    [{ type: 'right_click', target: '' }, 'کلیک راست'],
    [{ type: 'move', target: long }, `حرکت موس: ${'ب'.repeat(60)}…`],
    [{ type: 'drag', target: 'فایل' }, 'کشیدن: فایل'],
    [{ type: 'type', text: 'a'.repeat(41), target: 'فیلد' }, `تایپ «${'a'.repeat(40)}…»`],
    [{ type: 'key', keys: 'cmd+shift+t', target: 'مرورگر' }, 'کلید cmd+shift+t: مرورگر'],
    [{ type: 'scroll', target: 'صفحه' }, 'اسکرول: صفحه'],
    [{ type: 'wait', seconds: 2, target: 'x' }, 'صبر می‌کنم صفحه آماده شود…'],
    [{ type: 'teleport' }, '…'],
  ];
  for (const [a, want] of cases) assert.equal(describe(a), want, a.type);
});

test('confirmText shows the whole typed text, the key, and the name on screen when it differs', () => {
  const typed = 'a'.repeat(41);
  assert.equal(confirmText({ type: 'type', text: typed, target: 'پیام' }, null),
    `تاروین می‌خواهد این متن را تایپ کند:\n«${typed}»\nدر: پیام`);
  assert.equal(confirmText({ type: 'type', text: 'سلام' }, { name: 'Message' }),
    'تاروین می‌خواهد این متن را تایپ کند:\n«سلام»\nدر: Message');
  assert.equal(confirmText({ type: 'key', keys: 'enter' }, null),
    'تاروین می‌خواهد کلید enter را بزند. ممکن است پیام یا فرم فرستاده شود.');
  assert.equal(confirmText({ type: 'key', keys: 'cmd+enter', target: 'گفتگو' }, null),
    'تاروین می‌خواهد کلید cmd+enter را بزند (گفتگو). ممکن است پیام یا فرم فرستاده شود.');
  assert.equal(confirmText({ type: 'click', x: 1, y: 1, target: 'دکمه' }, { name: 'Send' }),
    'تاروین می‌خواهد کلیک: دکمه\n(نام دکمه روی صفحه: «Send»)\nاین کار ممکن است چیزی بفرستد، پرداخت کند یا پاک کند.');
  assert.equal(confirmText({ type: 'click', x: 1, y: 1, target: 'Send' }, { name: 'Send' }),
    'تاروین می‌خواهد کلیک: Send\nاین کار ممکن است چیزی بفرستد، پرداخت کند یا پاک کند.');
  // Asked because the text ends a line in a messaging app: the last line says it will be sent.
  assert.equal(confirmText({ type: 'type', text: 'سلام\n', target: 'پیام' }, null, true),
    'تاروین می‌خواهد این متن را تایپ کند:\n«سلام\n»\nدر: پیام\nدر این متن Enter هست و با تایپش فرستاده می‌شود.');
});

// A host double for `inspect` only; it records the points asked about.
function inspectHost(answer) {
  const asked = [];
  return {
    asked,
    invoke: async (cmd, args) => {
      assert.equal(cmd, 'inspect');
      asked.push(args);
      if (answer instanceof Error) throw answer.message;
      return answer;
    },
  };
}

test('the confirmation decision: the service, the name under a click, Enter in a messenger', async () => {
  const cap = (app, title = '') => ({ app, title });
  const click = { type: 'click', x: 40, y: 50, target: 'بفرست' };
  const cases = [
    // [answer, action, capture, element or Error, needs a yes]
    ['click on Send', {}, { type: 'click', x: 1, y: 2 }, cap('Chromium'), { name: 'Send' }, true],
    ['click on ارسال پیام', {}, { type: 'double_click', x: 1, y: 2 }, cap('Chromium'), { name: 'ارسال پیام' }, true],
    ['click on Resend', {}, { type: 'click', x: 1, y: 2 }, cap('Chromium'), { name: 'Resend' }, false],
    ['right click on PayPal', {}, { type: 'right_click', x: 1, y: 2 }, cap('Chromium'), { name: 'PayPal' }, false],
    ['click on Checkout now', {}, { type: 'click', x: 1, y: 2 }, cap('Chromium'), { name: 'Checkout now' }, true],
    ['the target never counts', {}, click, cap('Chromium'), { name: 'Open' }, false],
    ['inspect fails', {}, click, cap('Chromium'), new Error('no capture'), false],
    ['the service asks', { needs_confirm: true }, click, cap('Chromium'), new Error('no capture'), true],
    ['typing only when asked', {}, { type: 'type', text: 'send' }, cap('Telegram'), null, false],
    ['a line break typed outside a messenger', {}, { type: 'type', text: 'a\nb' }, cap('gedit'), null, false],
    ['a messenger by a title in Arabic letters', {}, { type: 'key', keys: 'enter' }, cap('Chromium', 'ايتا'), null, true],
  ];
  // Enter as the performer presses it: every "+" splits, empty pieces drop, and a held Enter
  // sends as well as a clicked one.
  const enter = ['enter', 'return', 'Enter', 'RETURN', ' Enter ', 'enter+', 'ctrl+enter+', 'return++', 'cmd+enter',
    'cmd + enter', 'shift+Return', '\n', '\r', 'ctrl+\n', 'enter+a'];
  const notEnter = ['entrance', 'ctrl+e', 'tab', '+', 'shift+tab', 'kp_enter'];
  for (const keys of enter) cases.push([`keys ${JSON.stringify(keys)}`, {}, { type: 'key', keys }, cap('Slack'), null, true]);
  for (const keys of notEnter) cases.push([`keys ${JSON.stringify(keys)}`, {}, { type: 'key', keys }, cap('Slack'), null, false]);
  cases.push(['enter outside a messenger', {}, { type: 'key', keys: 'enter' }, cap('gedit', 'notes'), null, false]);
  cases.push(['return in a Gmail title', {}, { type: 'key', keys: 'return' }, cap('Chromium', 'Inbox - Gmail'), null, true]);
  // A line break in typed text is Enter pressed inside it.
  for (const brk of ['\n', '\r', '\u2028', '\u2029']) {
    cases.push([`typed ${JSON.stringify(brk)}`, {}, { type: 'type', text: `سلام${brk}` }, cap('Telegram'), null, true]);
  }
  // Where the desktop cannot name what lies under a point, the service's words stand in.
  const blind = { namesElements: false };
  cases.push(['blind desktop: an unnamed spot the service calls Send', {}, { ...click, target: 'Send' }, cap('gedit'), { name: '' }, true, blind]);
  cases.push(['blind desktop: inspect fails, the service says ارسال', {}, { ...click, target: 'دکمه‌ی ارسال' }, cap('gedit'), new Error('no'), true, blind]);
  cases.push(['blind desktop: a named element still decides', {}, { ...click, target: 'Send' }, cap('gedit'), { name: 'Open' }, false, blind]);
  cases.push(['blind desktop: a harmless target', {}, { ...click, target: 'Open' }, cap('gedit'), { name: '' }, false, blind]);
  for (const [name, answer, a, capture, element, want, options] of cases) {
    const host = inspectHost(element);
    const { need, el, sends } = await needsYes(host, answer, a, capture, options);
    assert.equal(need, want, name);
    assert.equal(sends, a.type === 'type' && want, `${name}: sends`);
    const isClick = ['click', 'double_click', 'right_click'].includes(a.type);
    assert.deepEqual(host.asked, isClick ? [{ x: a.x, y: a.y }] : [], `${name}: inspect`);
    assert.equal(el, isClick && !(element instanceof Error) ? element : null, `${name}: element`);
  }
});

test('keys that would put text into a password field', () => {
  const text = ['a', 'A', 'shift+a', 'shift+1', '1', 'ب', ' ', 'space', 'shift+space', 'alt+e', 'a+b', 'ctrl+v', 'ctrl+V',
    'control+v', 'cmd+v', 'command+v', 'super+v', 'ctrl+shift+v', 'shift+insert', 'Shift+Insert', 'v+', '+a'];
  const none = ['tab', 'shift+tab', 'enter', 'return', 'esc', 'escape', 'up', 'down', 'left', 'right', 'backspace',
    'delete', 'ctrl+a', 'ctrl+c', 'cmd+z', 'ctrl+insert', 'f5', '\n', '\t', '+', '', 'ctrl+shift+t'];
  for (const keys of text) assert.equal(putsText(keys), true, JSON.stringify(keys));
  for (const keys of none) assert.equal(putsText(keys), false, JSON.stringify(keys));
});

test('combinations that press more than one key acting by itself', () => {
  const several = ['shift+tab+space', 'tab+enter', 'ctrl+shift+u+6+1', 'a+b', 'Tab+Return', 'alt+tab+tab'];
  const one = ['space', 'shift+tab', 'ctrl+enter', 'ctrl+shift+alt+cmd+meta+super+win+opt+option+control+v', 'enter+', '+', ''];
  for (const keys of several) assert.equal(pressesSeveral(keys), true, JSON.stringify(keys));
  for (const keys of one) assert.equal(pressesSeveral(keys), false, JSON.stringify(keys));
});
