// The conversations kept on this computer and the list in the side bar.
import { S, page } from './state.js';
import { $ } from './dom.js';
import { esc } from './format.js';
import { icon } from './icons.js';
import { store } from './store.js';
import { newId, titleOf, keptConvs } from './convs.js';
import { storedConvs, writeConvs } from './stored-convs.js';
import { renderMsgs } from './messages.js';
import { toast } from './shell.js';

const NOT_KEPT = 'جا برای نگه داشتن گفتگوها نماند؛ گفتگوهای تازه فقط تا بستن برنامه می‌مانند.';

export function saveConvs() {
  S.convs = keptConvs(S.convs);
  const kept = writeConvs(storedConvs(S.convs), (value) => store.set('convs', value));
  if (!kept && !page.notKeptTold) {
    page.notKeptTold = true;
    toast(NOT_KEPT);
  }
  renderConvs();
}

// The open conversation is marked current for assistive technology as well as by its colour.
export function renderConvs() {
  $('conv-list').innerHTML = S.convs.map((c) => {
    const on = c.id === S.cur?.id;
    const title = esc(c.title || 'گفتگوی تازه');
    return `<div class="conv${on ? ' on' : ''}" role="listitem" data-id="${esc(c.id)}">`
      + `<button class="t" dir="auto"${on ? ' aria-current="true"' : ''}>${title}</button>`
      + `<button class="icon-btn x" title="حذف" aria-label="حذف گفتگوی «${title}»">${icon('trash')}</button></div>`;
  }).join('');
}

export function openConv(id) {
  S.cur = S.convs.find((c) => c.id === id) ?? null;
  renderConvs();
  renderMsgs();
}

export function deleteConv(id) {
  const at = S.convs.findIndex((c) => c.id === id);
  if (at < 0) return;
  const [gone] = S.convs.splice(at, 1);
  if (gone === S.cur) S.cur = null;
  saveConvs();
  renderMsgs();
}

export function newChat() {
  S.cur = null;
  renderConvs();
  renderMsgs();
  $('input').focus();
}

// The conversation shown, made when it is still fresh, moved to the front of the list.
export function ensureConv(text) {
  const conv = S.cur ?? {
    id: newId(), title: titleOf(text), model: $('chat-model').value, messages: [],
  };
  S.convs = [conv, ...S.convs.filter((c) => c !== conv)];
  S.cur = conv;
  return conv;
}

export function wireConvs() {
  $('new-chat').addEventListener('click', newChat);
  $('conv-list').addEventListener('click', (e) => {
    const row = e.target.closest('.conv');
    if (!row) return;
    if (e.target.closest('.x')) deleteConv(row.dataset.id);
    else openConv(row.dataset.id);
  });
}
