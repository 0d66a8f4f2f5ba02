// The conversations kept by the host's history: the list is read a page at a time, the first
// at entry and more as the person scrolls it; a conversation's messages when it opens, its last
// ones first and those above as the person scrolls up. Every change the page makes is written
// back. A reply that streams is written as it grows, at most a second behind, so that a closed
// or crashed app keeps what it had. Without the history (no file could be opened, a full disk)
// the page goes on in memory and says so once.
import { S } from './state.js';
import { invoke, errorWords } from './host.js';
import { newId } from './convs.js';
import { readConvs, readMessage } from './stored-convs.js';

const STREAM_WRITE_MS = 1000;
// The list's first page fills a tall side bar several times over; a conversation's first read
// fills its screen, the ones after it fill several.
const LIST_PAGE = 100;
const LAST_MESSAGES = 40;
const EARLIER_MESSAGES = 200;

// What the host holds of each message, as the JSON text last sent; the ids each conversation
// holds there; the listed conversations whose messages were not read yet; those with stored
// messages above the ones read; where the next page of the list starts (null after the last).
const written = new WeakMap();
const storedIds = new WeakMap();
const unread = new WeakSet();
const earlier = new WeakMap();
let listNext = null;
let onFailure = () => {};
let streamTimer = 0;
let lastStreamWrite = 0;

export const history = { on: false };

export function onHistoryFailure(fn) {
  onFailure = fn;
}

function send(command, args) {
  return invoke(command, args).catch((e) => {
    onFailure(errorWords(e));
    throw e;
  });
}

const quietly = (promise) => promise.catch(() => {});

const listedConv = (c) => {
  const conv = { ...c, messages: [] };
  unread.add(conv);
  return conv;
};

// The first page of the conversations at entry, without their messages. The local-storage list
// is imported at the first start with the history and left where it is. Answers null without a
// history.
export async function loadHistory(readLocal) {
  const first = { after: '', limit: LIST_PAGE };
  let listed;
  try {
    listed = await invoke('history_list', first);
    // A host without the history commands answers nothing: the page keeps to local storage.
    if (!Array.isArray(listed?.convs)) return null;
    if (!listed.imported) {
      await invoke('history_import', { convs: readConvs(readLocal()) });
      listed = await invoke('history_list', first);
    }
  } catch (e) {
    onFailure(errorWords(e));
    return null;
  }
  history.on = true;
  listNext = listed.next ?? null;
  if (listed.notice) onFailure(listed.notice);
  return listed.convs.map(listedConv);
}

export const moreListed = () => history.on && listNext !== null;

let listing = null;

// The list's next page joins the conversations in memory in the host's order; one already there
// (opened from a search) moves to its place. Answers whether any came.
export function loadMoreConvs() {
  if (!moreListed()) return Promise.resolve(false);
  listing ??= invoke('history_list', { after: listNext, limit: LIST_PAGE }).then((listed) => {
    listNext = listed.next ?? null;
    const have = new Map(S.convs.map((c) => [c.id, c]));
    const page = listed.convs.map((c) => have.get(c.id) ?? listedConv(c));
    const placed = new Set(page);
    S.convs = [...S.convs.filter((c) => !placed.has(c)), ...page];
    return page.length > 0;
  }, (e) => {
    onFailure(errorWords(e));
    return false;
  }).finally(() => {
    listing = null;
  });
  return listing;
}

// The stored messages the host answered, known as written; `earlier` says whether more wait above.
function takeMessages(conv, answer) {
  const ids = storedIds.get(conv) ?? new Set();
  const have = new Set(conv.messages.map((m) => m.id));
  const stored = answer.messages.map(readMessage).filter((m) => m && !have.has(m.id));
  for (const m of stored) {
    written.set(m, JSON.stringify(m));
    ids.add(m.id);
  }
  storedIds.set(conv, ids);
  // Nothing new above means nothing more to read there, whatever the host said.
  earlier.set(conv, Boolean(answer.earlier) && stored.length > 0);
  return stored;
}

const openArgs = (conv, { before = '', from = '', limit = LAST_MESSAGES } = {}) => ({ id: conv.id, before, from, limit });

// A conversation that is not in the list in memory (a search found it further down), with its
// last messages or every one from `from` on; null when the host has no such conversation.
export async function fetchConv(id, from = '') {
  const answer = await invoke('history_open', openArgs({ id }, { from }));
  if (!answer?.conv) return null;
  const conv = { ...answer.conv, messages: [] };
  conv.messages = takeMessages(conv, answer);
  return conv;
}

const loading = new WeakMap();

// Reads the conversation's last messages, or every one from `from` on, above those in memory.
async function readMessages(conv, from) {
  const args = unread.has(conv) ? openArgs(conv, { from }) : openArgs(conv, { before: conv.messages[0].id, from });
  const stored = takeMessages(conv, await invoke('history_open', args));
  unread.delete(conv);
  conv.messages = [...stored, ...conv.messages];
}

const holds = (conv, id) => conv.messages.some((m) => m.id === id);

// The conversation's messages, read when it first opens in this run: its last ones, or every
// one from the message `from` on (a search result) when that one is not in memory yet.
export async function loadMessages(conv, from = '') {
  // A read that failed meanwhile is tried again.
  while (loading.has(conv)) await loading.get(conv).catch(() => {});
  const needed = unread.has(conv) || (from && earlier.get(conv) && !holds(conv, from));
  if (!needed) return;
  const read = readMessages(conv, from).finally(() => loading.delete(conv));
  loading.set(conv, read);
  await read;
}

export const moreAbove = (conv) => Boolean(earlier.get(conv));

// The next stored messages above those in memory. Answers whether any came.
export async function loadEarlier(conv) {
  const before = conv.messages.length;
  try {
    while (loading.has(conv)) await loading.get(conv).catch(() => {});
    if (!moreAbove(conv)) return false;
    const read = (async () => {
      const stored = takeMessages(conv, await invoke('history_open',
        openArgs(conv, { before: conv.messages[0].id, limit: EARLIER_MESSAGES })));
      conv.messages = [...stored, ...conv.messages];
    })().finally(() => loading.delete(conv));
    loading.set(conv, read);
    await read;
  } catch (e) {
    earlier.set(conv, false);
    onFailure(errorWords(e));
  }
  return conv.messages.length > before;
}

function writeMessage(conv, m) {
  const ids = storedIds.get(conv);
  const text = JSON.stringify(m);
  // A message taken out and put back (an edit undone) is written again.
  if (ids.has(m.id) && written.get(m) === text) return;
  written.set(m, text);
  if (ids.has(m.id)) {
    quietly(send('history_update', { conv: conv.id, message: m }));
  } else {
    ids.add(m.id);
    quietly(send('history_append', { conv: { id: conv.id, title: conv.title, model: conv.model }, message: m }));
  }
}

// Writes what changed in the conversations whose messages are in memory: new and changed
// messages, and removes the ones no longer there. A streaming reply is written at most once a
// second; a timer writes its latest text while it streams.
export function syncHistory() {
  if (!history.on) return;
  const now = Date.now();
  let streaming = false;
  for (const conv of S.convs) {
    if (unread.has(conv)) continue;
    if (!storedIds.has(conv)) storedIds.set(conv, new Set());
    const ids = storedIds.get(conv);
    const here = new Set();
    for (const m of conv.messages) {
      m.id ??= newId();
      m.time ??= now;
      here.add(m.id);
      if (m.streaming) {
        streaming = true;
        if (ids.has(m.id) && now - lastStreamWrite < STREAM_WRITE_MS) continue;
        lastStreamWrite = now;
      }
      writeMessage(conv, m);
    }
    for (const id of ids) {
      if (here.has(id)) continue;
      ids.delete(id);
      quietly(send('history_remove', { id }));
    }
  }
  // Timed from the last write, so that a change skipped just before it was due waits no longer.
  clearTimeout(streamTimer);
  if (streaming) streamTimer = setTimeout(syncHistory, Math.max(0, lastStreamWrite + STREAM_WRITE_MS - Date.now()));
}

export const renameConv = (conv, title) => send('history_rename', { id: conv.id, title });
export const pinConv = (conv, on) => send('history_pin', { id: conv.id, on });
export const deleteStored = (conv) => send('history_delete', { id: conv.id });
export const restoreStored = (conv) => send('history_restore', { id: conv.id });
export const searchHistory = (query) => invoke('history_search', { query });
export const exportHistory = (id, format) => invoke('history_export', { id, format });
