// Entering the app with a key: the account first, then the lists the app needs. The history is
// read on this computer while the account is asked over the network.
import { S, page } from './state.js';
import { show } from './dom.js';
import { store } from './store.js';
import { api, CALL_LIMIT_MS } from './service.js';
import { showLogin, loginError } from './session.js';
import { paintMe } from './account.js';
import { convsAtEntry } from './stored-convs.js';
import { openConv } from './conversations.js';
import { loadHistory, loadMessages } from './history.js';
import { loadModels } from './models.js';
import { helloChips } from './messages.js';
import { runLoads } from './hooks.js';

// Once the account has answered, the app is shown whatever one of its parts does: a part that
// fails is logged and the others still come up.
function part(what, fn) {
  try {
    fn();
  } catch (e) {
    console.error(`entering the app: ${what} failed`, e);
  }
}

const readLocal = () => store.get('convs', []);

// The list's first page and the messages of the conversation that opens first. Answers null
// without the host's history.
async function readHistory() {
  const convs = await loadHistory(readLocal);
  if (convs?.length) loadMessages(convs[0]).catch(() => {});
  return convs;
}

// The list is read at the first entry of a run only: after a sign-out and a new sign-in, memory
// holds the reply still streaming and the task still running. Without the host's history the
// local-storage list is read as before.
async function showConvs(history) {
  const memory = page.convsRead ? S.convs : await history;
  S.convs = convsAtEntry(memory, readLocal);
  page.convsRead = true;
  await openConv(S.convs[0]?.id ?? null);
}

export async function enter() {
  show('login', false);
  show('starting', true);
  const history = page.convsRead ? null : readHistory();
  try {
    S.me = await api('/api/v1/me', { timeout: CALL_LIMIT_MS });
  } catch (e) {
    // A 401 has signed out inside api already: the sign-in page shows without a word. Any
    // other failure keeps the stored key, and the person may try again.
    if (e?.status !== 401) {
      showLogin();
      loginError(e?.message ?? String(e));
      show('login-retry', true);
    }
    return;
  }
  show('starting', false);
  show('app', true);
  part('the account', paintMe);
  const convs = showConvs(history).catch((e) => console.error('entering the app: the conversations failed', e));
  await Promise.allSettled([convs, loadModels(), ...runLoads()]);
  part('the hello chips', helloChips);
}
