// The conversations kept by the host's history: the list is read once at entry, a
// conversation's messages when it opens, and every change the page makes is written back. A
// reply that streams is written as it grows, at most a second behind, so that a closed or
// crashed app keeps what it had. Without the history (no file could be opened, a full disk)
// the page goes on in memory and says so once.
import { S } from './state.js';
import { invoke, errorWords } from './host.js';
import { newId } from './convs.js';
import { readConvs, readMessage } from './stored-convs.js';

const STREAM_WRITE_MS = 1000;

// What the host holds of each message, as the JSON text last sent; the ids each conversation
// holds there; the listed conversations whose messages were not read yet.
const written = new WeakMap();
const storedIds = new WeakMap();
const unread = new WeakSet();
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

// The conversations at entry, without their messages. The local-storage list is imported at
// the first start with the history and left where it is. Answers null without a history.
export async function loadHistory(readLocal) {
  let listed;
  try {
    listed = await invoke('history_list', {});
    // A host without the history commands answers nothing: the page keeps to local storage.
    if (!Array.isArray(listed?.convs)) return null;
    if (!listed.imported) {
      await invoke('history_import', { convs: readConvs(readLocal()) });
      listed = await invoke('history_list', {});
    }
  } catch (e) {
    onFailure(errorWords(e));
    return null;
  }
  history.on = true;
  if (listed.notice) onFailure(listed.notice);
  return listed.convs.map((c) => {
    const conv = { ...c, messages: [] };
    unread.add(conv);
    return conv;
  });
}

const loading = new WeakMap();

async function readMessages(conv) {
  const stored = (await invoke('history_open', { id: conv.id })).map(readMessage).filter(Boolean);
  const ids = new Set();
  for (const m of stored) {
    written.set(m, JSON.stringify(m));
    ids.add(m.id);
  }
  storedIds.set(conv, ids);
  unread.delete(conv);
  conv.messages = [...stored, ...conv.messages];
}

// The conversation's messages, read when it first opens in this run.
export function loadMessages(conv) {
  if (!unread.has(conv)) return Promise.resolve();
  if (!loading.has(conv)) loading.set(conv, readMessages(conv).finally(() => loading.delete(conv)));
  return loading.get(conv);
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
