// The composer: its two modes, the send button, and sending a chat message with its
// streamed reply.
import { S, page } from './state.js';
import { $, setPressed, show } from './dom.js';
import { icon } from './icons.js';
import { store } from './store.js';
import { invoke } from './host.js';
import { chat } from './service.js';
import { chatHistory } from './convs.js';
import { framePainter } from './frame-painter.js';
import { ensureConv, saveConvs } from './conversations.js';
import { announceReply, renderMsgs, paintMsg, scrollDown } from './messages.js';
import { refreshMe } from './account.js';
import { toast } from './shell.js';
import { startTask } from './hooks.js';
import { composing, isSendKey } from './key-rules.js';
import { replyNotice } from './notices.js';

const INPUT_MAX_PX = 220;
const NO_CREDIT = 'اعتبار کافی نیست؛ از پایین کنار، «خرید اعتبار» را بزن.';

export function autosize() {
  const input = $('input');
  input.style.height = 'auto';
  input.style.height = `${Math.min(input.scrollHeight, INPUT_MAX_PX)}px`;
  input.style.overflowY = input.scrollHeight > INPUT_MAX_PX ? 'auto' : 'hidden';
}

export function paintSend() {
  const busy = Boolean(S.streaming || (S.mode === 'pc' && S.task));
  const button = $('send');
  const label = busy ? 'توقف' : 'فرستادن';
  button.classList.toggle('busy', busy);
  button.title = label;
  button.setAttribute('aria-label', label);
  button.innerHTML = icon(busy ? 'stop' : 'send');
}

export function setMode(mode) {
  S.mode = mode === 'pc' && S.pcAllowed ? 'pc' : 'chat';
  const pc = S.mode === 'pc';
  for (const b of $('mode').querySelectorAll('[data-mode]')) {
    setPressed(b, b.dataset.mode === S.mode);
  }
  $('composer').classList.toggle('pc', pc);
  show('mode-note', pc);
  $('input').placeholder = pc ? 'بگو روی کامپیوترت چه کاری انجام بدهم…' : 'پیامت را بنویس…';
  $('chat-model').disabled = pc;
  paintSend();
}

export async function send() {
  const input = $('input');
  const text = input.value.trim();
  if (!text || S.streaming || (S.mode === 'pc' && S.task)) return;
  input.value = '';
  autosize();
  if (S.mode === 'pc') {
    startTask(text);
    return;
  }
  const conv = ensureConv(text);
  conv.messages.push({ role: 'user', content: text });
  await streamReply(conv);
}

// A new reply to the conversation as it stands, whose last message is the person's: sent,
// edited and sent again, or asked again. Its failure is kept apart from its text, so that it is
// shown as a failure and never sent back to the service as part of the reply.
export async function streamReply(conv) {
  // Stored while it streams with a placeholder in place of its text (stored-convs.js).
  const reply = { role: 'assistant', content: '', streaming: true };
  conv.messages.push(reply);
  saveConvs();
  renderMsgs();
  const model = $('chat-model').value;
  store.set('m-chat', model);
  const messages = chatHistory(conv.messages, reply);
  const cancel = new AbortController();
  S.streaming = cancel;
  paintSend();
  const painter = framePainter(() => {
    paintMsg(reply);
    scrollDown();
  });
  try {
    await chat({
      model,
      messages,
      signal: cancel.signal,
      onText: (piece) => {
        reply.content += piece;
        painter.mark();
      },
    });
  } catch (e) {
    if (!cancel.signal.aborted) {
      reply.error = e?.message ?? String(e);
      if (e?.status === 402) toast(NO_CREDIT);
    }
  }
  S.streaming = null;
  delete reply.streaming;
  paintSend();
  if (!reply.content && !reply.error) reply.content = '…';
  painter.flush();
  announceReply(reply);
  saveConvs();
  if (!cancel.signal.aborted) replyNotice(conv, reply);
  refreshMe();
}

function onSendClick() {
  if (S.streaming) S.streaming.abort();
  else if (S.mode === 'pc' && S.task) invoke('agent_stop').catch(() => {});
  else send();
}

// Escape stops a streaming reply; outside a composition, as an input method takes its own Escape.
function onKey(e) {
  if (e.key === 'Escape' && S.streaming && !composing(e)) {
    e.preventDefault();
    S.streaming.abort();
  } else if (isSendKey(e)) {
    e.preventDefault();
    send();
  }
}

export function wireComposer() {
  const input = $('input');
  input.addEventListener('input', autosize);
  input.addEventListener('keydown', onKey);
  $('send').addEventListener('click', onSendClick);
  $('mode').addEventListener('click', (e) => {
    const b = e.target.closest('[data-mode]');
    if (!b) return;
    setMode(b.dataset.mode);
    input.focus();
  });
  $('chat-model').addEventListener('change', (e) => store.set('m-chat', e.target.value));
  page.helloNode.querySelector('#hello-chips').addEventListener('click', (e) => {
    const chip = e.target.closest('.chip');
    if (!chip) return;
    setMode(chip.dataset.m);
    input.value = chip.dataset.t;
    autosize();
    input.focus();
  });
}
