// The message list: bubbles, the hello block with its chips, and following the reply.
import { S, page } from './state.js';
import { $ } from './dom.js';
import { esc } from './format.js';
import { icon } from './icons.js';
import { renderMarkdown } from './markdown-view.js';
import { taskCard, onWire } from './hooks.js';
import { announce } from './announce.js';
import { actionBar, failureEl } from './message-bar.js';
import { moreAbove, loadEarlier } from './history.js';

const TYPING = '<span class="typing"><span></span><span></span><span></span></span>';
const INTERRUPTED = '<p class="interrupted">⚠️ پاسخ نیمه‌کاره ماند.</p>';
const FOLLOW_PX = 160;
// Who wrote each message, for screen readers; the bubbles show it by their place and colour.
const WHO = { user: 'پیام تو:', assistant: 'پاسخ تاروین:' };

// The text element now showing each message: a reply keeps streaming into its own
// conversation while another one is shown, and shows again when its conversation opens.
const textOf = new WeakMap();

export function msgEl(m) {
  const el = document.createElement('div');
  const role = m.role === 'user' ? 'user' : 'assistant';
  el.className = `msg ${role}`;
  const who = document.createElement('span');
  who.className = 'vh';
  who.textContent = WHO[role];
  const text = document.createElement('div');
  text.className = 'msg-text';
  if (role === 'user') text.dir = 'auto';
  el.append(who, text);
  textOf.set(m, text);
  messageAt.set(el, m);
  paintText(text, m);
  const bar = actionBar(m, S.cur?.messages ?? []);
  if (bar) el.append(bar);
  return el;
}

// The message a bubble shows, from any element inside it.
const messageAt = new WeakMap();
export const messageOf = (el) => messageAt.get(el?.closest('.msg'));

// Typing dots only while the reply streams; a reply that ended without its end (the app was
// closed or crashed meanwhile) says so under what it had, beside the text the renderer owns.
function paintText(text, m) {
  const typing = m.role !== 'user' && m.streaming && !m.content;
  if (m.role === 'user') text.textContent = m.content;
  else if (typing) text.innerHTML = TYPING;
  else renderMarkdown(text, m.content);
  const cut = m.role !== 'user' && !typing && !m.error && (m.interrupted || !m.content);
  const notice = text.parentElement.querySelector(':scope > .interrupted');
  if (cut && !notice) text.insertAdjacentHTML('afterend', INTERRUPTED);
  else if (!cut) notice?.remove();
  text.parentElement.classList.toggle('streaming', Boolean(m.streaming));
  paintFailure(text, m);
}

// A failed reply shows its failure under what text came, with a retry while it is the last
// message of its conversation.
function paintFailure(text, m) {
  text.parentElement.querySelector(':scope > .msg-error')?.remove();
  if (m.role === 'user' || !m.error) return;
  text.insertAdjacentElement('afterend', failureEl(m, m === S.cur?.messages.at(-1)));
}

// Draws a message again where it is shown; nothing when its conversation is not open.
export function paintMsg(m) {
  const text = textOf.get(m);
  if (text?.isConnected) paintText(text, m);
}

// A finished reply is said once, as the page shows it without its controls; one whose
// conversation is not open, as it was written.
export function announceReply(m) {
  const text = textOf.get(m);
  let said = m.content;
  if (text?.isConnected) {
    const copy = text.cloneNode(true);
    for (const el of copy.querySelectorAll('button, [aria-hidden="true"]')) el.remove();
    said = copy.textContent;
  }
  announce(`${WHO.assistant} ${said}`);
}

// A long conversation shows what fits on the screen first, from its end, painted before anything
// else; the messages in memory above it follow a chunk at a time, in order, keeping the view where
// it is. The stored ones above those are read as the person scrolls near the top of what is drawn,
// a page at a time: opening one never waits for all of its messages, and nothing keeps the page
// busy after it unless the person reads further up.
const FILL_CHUNK = 40;
const NEAR_TOP_PX = 1200;
let fill = null;

const elOf = (m) => (m.kind === 'task' ? taskCard(m) : msgEl(m));

// `top` is the first message drawn; the conversation's list may grow above it meanwhile.
function fillAbove(list, conv, top) {
  const step = { frame: 0, timer: 0, waiting: false, reading: false };
  const next = () => {
    step.timer = setTimeout(more, 0);
  };
  const more = () => {
    const from = conv.messages.indexOf(top);
    if (from > 0) {
      const start = Math.max(0, from - FILL_CHUNK);
      const below = list.scrollHeight - list.scrollTop;
      list.prepend(...conv.messages.slice(start, from).map(elOf).filter(Boolean));
      list.scrollTop = list.scrollHeight - below;
      top = conv.messages[start];
      next();
    } else if (from === 0 && moreAbove(conv)) {
      step.waiting = true;
      step.read();
    } else {
      fill = null;
    }
  };
  step.read = () => {
    if (!step.waiting || list.scrollTop > NEAR_TOP_PX) return;
    step.waiting = false;
    step.reading = true;
    loadEarlier(conv).then((came) => {
      step.reading = false;
      if (fill !== step) return;
      if (came) next();
      else fill = null;
    });
  };
  step.stop = () => {
    cancelAnimationFrame(step.frame);
    clearTimeout(step.timer);
  };
  // Draws what is in memory at once; what is still to be read comes as the person scrolls.
  step.finish = () => {
    step.stop();
    while (fill === step && !step.waiting && !step.reading) more();
  };
  fill = step;
  step.frame = requestAnimationFrame(next);
}

// Draws every message in memory still waiting above, at once (a search opening the conversation at one).
export function drawAllMsgs() {
  fill?.finish();
}

export function renderMsgs() {
  const list = $('msgs');
  fill?.stop();
  fill = null;
  list.replaceChildren();
  const conv = S.cur;
  const messages = conv?.messages ?? [];
  if (!messages.length) {
    list.append(page.helloNode);
    return;
  }
  let from = messages.length;
  do {
    from -= 1;
    const el = elOf(messages[from]);
    if (el) list.prepend(el);
  } while (from > 0 && messages.length - from < FILL_CHUNK && list.scrollHeight <= list.clientHeight);
  list.scrollTop = list.scrollHeight;
  if (from > 0 || moreAbove(conv)) fillAbove(list, conv, messages[from]);
}

onWire(() => $('msgs').addEventListener('scroll', () => fill?.read(), { passive: true }));

// Follows the reply only while the person is near the bottom of the list.
export function scrollDown() {
  const list = $('msgs');
  if (list.scrollHeight - list.scrollTop - list.clientHeight < FOLLOW_PX) {
    list.scrollTop = list.scrollHeight;
  }
}

const CHIPS = [
  ['chat', 'یک ایمیل رسمی برای عقب انداختن جلسه بنویس'],
  ['chat', 'این متن را خلاصه کن'],
  ['chat', 'برای کسب‌و‌کار کوچکم ایده‌ی تبلیغ بده'],
  ['pc', 'ماشین‌حساب را باز کن و ۱۲۳ ضربدر ۴۵ را حساب کن'],
  ['pc', 'برنامه‌ی یادداشت را باز کن و بنویس: سلام از تاروین'],
];

export function helloChips() {
  const row = page.helloNode.querySelector('#hello-chips');
  row.innerHTML = CHIPS.filter(([mode]) => mode === 'chat' || S.pcAllowed)
    .map(([mode, text]) => `<button class="chip" data-m="${mode}" data-t="${esc(text)}">`
      + `${icon(mode === 'pc' ? 'monitor' : 'sparkle')}${esc(text)}</button>`)
    .join('');
}
