// What the buttons under the messages do: copy a message, ask for the last reply again, retry a
// failed one, and edit a message of the person's and send it again, with a short undo.
import { S } from './state.js';
import { $ } from './dom.js';
import { copyText } from './clipboard.js';
import { ensureConv, saveConvs } from './conversations.js';
import { messageOf, renderMsgs } from './messages.js';
import { streamReply } from './composer.js';
import { composing, isSendKey } from './key-rules.js';
import { toast } from './shell.js';
import { undoToast } from './undo-toast.js';
import { onWire } from './hooks.js';

export const COPIED = 'کپی شد';
const WAIT = 'پاسخ قبلی هنوز در راه است.';
const REPLACED = 'پیام ویرایش شد و پیام‌های بعد از آن جای خود را به پاسخ تازه دادند.';
const COPIED_MS = 1600;
export const UNDO_MS = 6000;

// One reply streams at a time; an action that would start another says so instead.
function idle() {
  if (S.streaming) toast(WAIT);
  return !S.streaming;
}

// The copied confirmation shows on the button that did it, and is said by its live region.
async function copyMessage(m, button) {
  if (!(await copyText(m.content))) return;
  const note = document.createElement('span');
  note.className = 'copied';
  note.setAttribute('role', 'status');
  note.textContent = COPIED;
  button.after(note);
  setTimeout(() => note.remove(), COPIED_MS);
}

// Ctrl+Shift+C: the last reply with text in the conversation shown.
export async function copyLastReply() {
  const reply = S.cur?.messages.findLast((m) => m.role === 'assistant' && m.content && !m.streaming);
  if (reply && (await copyText(reply.content))) toast(COPIED);
}

// The reply goes and the same history is sent again. The conversation moves to the front, as
// with any message sent.
function askAgain(m) {
  const conv = S.cur;
  if (!idle() || !conv || conv.messages.at(-1) !== m) return;
  conv.messages.pop();
  ensureConv('');
  streamReply(conv);
}

function startEdit(bubble, m) {
  if (bubble.classList.contains('editing')) return;
  bubble.classList.add('editing');
  const box = document.createElement('div');
  box.className = 'edit';
  box.innerHTML = '<textarea class="edit-input" dir="auto" aria-label="ویرایش پیام"></textarea><div class="edit-row">'
    + '<button class="btn small primary" data-act="edit-send">فرستادن</button>'
    + '<button class="btn small ghost" data-act="edit-cancel">انصراف</button></div>';
  const field = box.querySelector('textarea');
  field.value = m.content;
  field.rows = Math.min(10, m.content.split('\n').length + 1);
  field.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && !composing(e)) {
      e.preventDefault();
      endEdit(bubble);
    } else if (isSendKey(e)) {
      e.preventDefault();
      sendEdit(bubble, m);
    }
  });
  bubble.append(box);
  field.focus();
  field.setSelectionRange(field.value.length, field.value.length);
}

function endEdit(bubble) {
  bubble.classList.remove('editing');
  bubble.querySelector(':scope > .edit')?.remove();
  bubble.querySelector('[data-act="edit"]')?.focus();
}

// The edited message and everything after it are set aside for the undo, and the new text
// is sent with the history before it.
function sendEdit(bubble, m) {
  const conv = S.cur;
  const text = bubble.querySelector('.edit-input').value.trim();
  const at = conv?.messages.indexOf(m) ?? -1;
  if (!text || at < 0 || !idle()) return;
  const replaced = conv.messages.splice(at);
  conv.messages.push({ role: 'user', content: text });
  ensureConv('');
  streamReply(conv);
  offerUndo(conv, at, replaced, S.streaming);
}

// `stream` is the new reply's cancel handle: a reply of another message is never stopped here.
function offerUndo(conv, at, replaced, stream) {
  undoToast(REPLACED, UNDO_MS, () => {
    // The new reply is still coming: it stops, and goes with the edit.
    if (S.streaming === stream) stream.abort();
    conv.messages.splice(at, Infinity, ...replaced);
    saveConvs();
    if (S.cur === conv) renderMsgs();
  });
}

const ACTS = {
  copy: (m, button) => copyMessage(m, button),
  regenerate: askAgain,
  retry: askAgain,
  edit: (m, button) => idle() && startEdit(button.closest('.msg'), m),
  'edit-send': (m, button) => sendEdit(button.closest('.msg'), m),
  'edit-cancel': (m, button) => endEdit(button.closest('.msg')),
};

onWire(() => {
  $('msgs').addEventListener('click', (e) => {
    const button = e.target.closest('[data-act]');
    const m = button && messageOf(button);
    if (m && Object.hasOwn(ACTS, button.dataset.act)) ACTS[button.dataset.act](m, button);
  });
});
