// The conversations kept on this computer and the list in the side bar: open, rename inline,
// pin to the top, delete with an undo, export. The host's history keeps them (history.js);
// without it the page falls back to local storage.
import { S, page } from './state.js';
import { $ } from './dom.js';
import { esc } from './format.js';
import { icon } from './icons.js';
import { store } from './store.js';
import { newId, titleOf, keptConvs } from './convs.js';
import { storedConvs, writeConvs } from './stored-convs.js';
import { renderMsgs } from './messages.js';
import { toast } from './shell.js';
import { errorWords } from './host.js';
import {
  history, onHistoryFailure, syncHistory, loadMessages, renameConv, pinConv, deleteStored, restoreStored, exportHistory,
  moreListed, loadMoreConvs, fetchConv,
} from './history.js';
import { undoToast } from './undo-toast.js';

const NOT_KEPT = 'جا برای نگه داشتن گفتگوها نماند؛ گفتگوهای تازه فقط تا بستن برنامه می‌مانند.';

export function saveConvs() {
  if (history.on) {
    syncHistory();
    renderConvs();
    return;
  }
  S.convs = keptConvs(S.convs);
  const kept = writeConvs(storedConvs(S.convs), (value) => store.set('convs', value));
  if (!kept && !page.notKeptTold) {
    page.notKeptTold = true;
    toast(NOT_KEPT);
  }
  renderConvs();
}

const told = new Set();

// Each failure of the history is said once in a run; the page goes on with what it holds.
export function historyFailed(text) {
  if (told.has(text)) return;
  told.add(text);
  toast(text);
}

const UNDO_MS = 8000;

// Pinned conversations first, each group in the list's own order. The open conversation is
// marked current for assistive technology as well as by its colour; the row's buttons show on
// hover and on keyboard focus. A list draws at once only the rows that can fill the window, the
// rest of its first hundred a few at a time after each paint (laying out many rows with their
// buttons would hold up the first paint), and more as the person scrolls near its end, reading
// the history's next page when every row in memory is drawn: a history of thousands is never
// read or drawn whole.
const ROW_PX = 30;
const ROWS_AT_ONCE = 100;
const ROWS_A_FRAME = 20;
// The rows still to draw ({ list, shown }, null when every one in memory is), and how many the
// list is to hold before its end is watched.
let rowsWaiting = null;
let rowsGoal = 0;
let fillFrame = 0;
let fillTimer = 0;
let nearEnd = null;

// Never fewer than fill the window's height: every row is taller than ROW_PX.
const screenRows = () => Math.ceil(window.innerHeight / ROW_PX);

function convRow(c) {
  const on = c.id === S.cur?.id;
  const title = esc(c.title || 'گفتگوی تازه');
  return `<div class="conv${on ? ' on' : ''}${c.pinned ? ' pinned' : ''}" role="listitem" data-id="${esc(c.id)}">`
    + `<button class="t" dir="auto"${on ? ' aria-current="true"' : ''}>${title}</button>`
    + `<button class="icon-btn x" title="حذف" aria-label="حذف گفتگوی «${title}»">${icon('trash')}</button>`
    + `<button class="icon-btn pin" title="سنجاق در بالای فهرست" aria-label="سنجاق «${title}» در بالای فهرست" aria-pressed="${Boolean(c.pinned)}">${icon('pin')}</button>`
    + `<button class="icon-btn ren" title="تغییر نام" aria-label="تغییر نام «${title}»">${icon('edit')}</button>`
    + `<button class="icon-btn exp" title="ذخیره در دانلودها" aria-label="ذخیره‌ی «${title}» در دانلودها">${icon('download')}</button></div>`;
}

const shownConvs = () => [...S.convs.filter((c) => c.pinned), ...S.convs.filter((c) => !c.pinned)];

// Draws `count` more of the rows waiting. Below the goal the next ones come after the next
// paint; at it, the list's end is watched.
function drawMoreRows(count) {
  if (!rowsWaiting) return;
  const { list, shown } = rowsWaiting;
  const from = list.children.length;
  list.insertAdjacentHTML('beforeend', shown.slice(from, from + count).map(convRow).join(''));
  if (list.children.length >= shown.length) rowsWaiting = null;
  nearEnd ??= new IntersectionObserver((entries) => {
    if (entries.some((e) => e.isIntersecting)) nearListEnd(list);
  }, { root: list, rootMargin: '600px' });
  nearEnd.disconnect();
  cancelAnimationFrame(fillFrame);
  clearTimeout(fillTimer);
  if (rowsWaiting && list.children.length < rowsGoal) {
    fillFrame = requestAnimationFrame(() => {
      fillTimer = setTimeout(() => drawMoreRows(ROWS_A_FRAME));
    });
  } else if ((rowsWaiting || moreListed()) && list.lastElementChild) {
    nearEnd.observe(list.lastElementChild);
  }
}

// The rows drawn stay as they are when the page read joins below them (focus and scroll kept);
// when it moved one of them, the list is drawn again.
async function nearListEnd(list) {
  if (!rowsWaiting) {
    if (!(await loadMoreConvs())) return;
    const shown = shownConvs();
    const drawn = [...list.children].map((row) => row.dataset.id);
    if (!drawn.every((id, i) => shown[i]?.id === id)) {
      renderConvs();
      return;
    }
    rowsWaiting = { list, shown };
  }
  rowsGoal = list.children.length + ROWS_AT_ONCE;
  drawMoreRows(ROWS_A_FRAME);
}

export function renderConvs() {
  const list = $('conv-list');
  const shown = shownConvs();
  // As many rows as were there, so that the list stays where the person scrolled it.
  const drawn = list.children.length;
  list.replaceChildren();
  rowsWaiting = { list, shown };
  rowsGoal = Math.max(ROWS_AT_ONCE, drawn);
  drawMoreRows(Math.max(screenRows(), drawn));
}

// The row of a conversation, drawing the rows before it when it is not drawn yet.
function rowOf(id) {
  const find = () => $('conv-list').querySelector(`.conv[data-id="${CSS.escape(id)}"]`);
  let row = find();
  while (!row && rowsWaiting) {
    drawMoreRows(ROWS_AT_ONCE);
    row = find();
  }
  return row;
}

// A conversation beyond the pages of the list read so far joins the end of the list in memory,
// and moves to its place when its page is read.
async function fetchedConv(id, from) {
  const conv = await fetchConv(id, from);
  if (!conv) return null;
  const raced = S.convs.find((c) => c.id === id);
  if (raced) return raced;
  S.convs.push(conv);
  return conv;
}

// Shows the conversation at once and its stored messages when they have been read; with `from`,
// every message from that one on (a search result). Answers when they are shown.
export async function openConv(id, from = '') {
  let conv = S.convs.find((c) => c.id === id) ?? null;
  if (!conv && id && history.on) {
    try {
      conv = await fetchedConv(id, from);
    } catch (e) {
      historyFailed(errorWords(e));
      return;
    }
  }
  S.cur = conv;
  renderConvs();
  renderMsgs();
  if (!conv || !history.on) return;
  // A read, this one or one already under way, puts the messages in a new list: only then is
  // the conversation drawn again.
  const drawn = conv.messages;
  try {
    await loadMessages(conv, from);
  } catch (e) {
    historyFailed(errorWords(e));
    return;
  }
  if (S.cur === conv && conv.messages !== drawn) renderMsgs();
}

// The conversation leaves the list at once; it is gone for good only when the undo has passed
// (the host forgets it at the next start).
export function deleteConv(id) {
  const at = S.convs.findIndex((c) => c.id === id);
  if (at < 0) return;
  const [gone] = S.convs.splice(at, 1);
  if (gone === S.cur) S.cur = null;
  if (history.on) deleteStored(gone).catch(() => {});
  saveConvs();
  renderMsgs();
  undoToast(`گفتگوی «${gone.title || 'گفتگوی تازه'}» حذف شد.`, UNDO_MS, () => {
    S.convs.splice(Math.min(at, S.convs.length), 0, gone);
    if (history.on) restoreStored(gone).catch(() => {});
    saveConvs();
    rowOf(gone.id)?.querySelector('.t').focus();
  });
}

export function togglePin(id) {
  const conv = S.convs.find((c) => c.id === id);
  if (!conv) return;
  conv.pinned = !conv.pinned;
  if (history.on) pinConv(conv, conv.pinned).catch(() => {});
  saveConvs();
  rowOf(id)?.querySelector('.pin').focus();
}

// The title becomes a field: Enter or leaving it keeps the new name, Escape keeps the old one.
export function startRename(id) {
  const conv = S.convs.find((c) => c.id === id);
  const row = rowOf(id);
  if (!conv || !row) return;
  const field = document.createElement('input');
  field.className = 'rename';
  field.dir = 'auto';
  field.value = conv.title;
  field.setAttribute('aria-label', 'نام تازه‌ی گفتگو');
  row.querySelector('.t').replaceWith(field);
  field.focus();
  field.select();
  let done = false;
  const finish = (keep) => {
    if (done) return;
    done = true;
    const title = field.value.trim();
    if (keep && title && title !== conv.title) {
      conv.title = title;
      if (history.on) renameConv(conv, title).catch(() => {});
      saveConvs();
    } else {
      renderConvs();
    }
    rowOf(id)?.querySelector('.t').focus();
  };
  field.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    if (e.key === 'Enter' || e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      finish(e.key === 'Enter');
    }
  });
  field.addEventListener('blur', () => finish(true));
}

// One conversation, or all of them when `id` is empty, into Downloads.
export async function exportConvs(id, format) {
  try {
    await exportHistory(id, format);
    toast('در پوشه‌ی دانلودها ذخیره شد.');
  } catch (e) {
    toast(errorWords(e));
  }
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
  onHistoryFailure(historyFailed);
  $('new-chat').addEventListener('click', newChat);
  $('conv-list').addEventListener('click', (e) => {
    const row = e.target.closest('.conv');
    if (!row) return;
    const { id } = row.dataset;
    if (e.target.closest('.x')) deleteConv(id);
    else if (e.target.closest('.pin')) togglePin(id);
    else if (e.target.closest('.ren')) startRename(id);
    else if (e.target.closest('.exp')) exportConvs(id, 'markdown');
    else if (!e.target.closest('.rename')) openConv(id);
  });
}
