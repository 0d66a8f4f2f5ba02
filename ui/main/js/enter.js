// Entering the app with a key: the account first, then the lists the app needs.
import { S } from './state.js';
import { show } from './dom.js';
import { store } from './store.js';
import { api } from './service.js';
import { showLogin, loginError } from './session.js';
import { paintMe } from './account.js';
import { readConvs } from './convs.js';
import { renderConvs, openConv } from './conversations.js';
import { loadModels } from './models.js';
import { helloChips } from './messages.js';
import { runLoads } from './hooks.js';

export async function enter() {
  try {
    S.me = await api('/api/v1/me');
  } catch (e) {
    // A 401 has signed out inside api already: the sign-in page shows without a word.
    if (e?.status !== 401) {
      showLogin();
      loginError(e?.message ?? String(e));
    }
    return;
  }
  show('login', false);
  show('app', true);
  paintMe();
  S.convs = readConvs(store.get('convs', []));
  renderConvs();
  openConv(S.convs[0]?.id ?? null);
  await Promise.allSettled([loadModels(), ...runLoads()]);
  helloChips();
}
