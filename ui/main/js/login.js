// Sign-in through the browser: the service's connect page gets a random state, and the page
// claims the account key for that state until the person has confirmed there.
import { S, page } from './state.js';
import { $, show } from './dom.js';
import { invoke, errorText } from './host.js';
import { api, API } from './service.js';
import { showLogin, loginError } from './session.js';
import { newState, confirmCode } from './login-code.js';
import { enter } from './enter.js';

const CLAIM_EVERY_MS = 1500;
const LOGIN_WAIT_MS = 600000;
const TIMED_OUT = 'ورود کامل نشد؛ دوباره «ورود با حساب تاروین» را بزن.';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function login() {
  show('login-err', false);
  const state = newState();
  const code = await confirmCode(state);
  $('login-code').textContent = code;
  show('login-code-row', code !== '');
  show('login-btn', false);
  show('login-wait', true);
  try {
    await invoke('open_url', { url: `${API}/connect/desktop?state=${state}` });
  } catch (e) {
    loginError(`مرورگر باز نشد: ${errorText(e)}`);
    showLogin();
    return;
  }
  const run = Symbol('login');
  page.loginRun = run;
  const deadline = Date.now() + LOGIN_WAIT_MS;
  while (page.loginRun === run && Date.now() < deadline) {
    await sleep(CLAIM_EVERY_MS);
    if (page.loginRun !== run) return;
    // A claim already sent is answered even if the wait is cancelled meanwhile.
    try {
      const answer = await api('/api/v1/desktop/claim', { method: 'POST', body: { state }, auth: false });
      if (answer?.key) {
        await invoke('key_set', { key: answer.key });
        S.key = answer.key;
        page.loginRun = null;
        await enter();
        return;
      }
    } catch (e) {
      // 404: the person has not confirmed yet. A refused key_set is shown like a claim failure.
      if (e?.status !== 404) loginError(errorText(e));
    }
  }
  if (page.loginRun === run) {
    page.loginRun = null;
    showLogin();
    loginError(TIMED_OUT);
  }
}

export function cancelLogin() {
  page.loginRun = null;
  showLogin();
}
