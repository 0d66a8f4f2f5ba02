// The sign-in page's two buttons: sign-in through the browser (sign-in.js holds the wait) and
// its cancel.
import { S } from './state.js';
import { $, show } from './dom.js';
import { invoke } from './host.js';
import { api, API, CALL_LIMIT_MS } from './service.js';
import { showLogin, loginError } from './session.js';
import { newState, confirmCode } from './login-code.js';
import { signInFlow } from './sign-in.js';
import { toast } from './shell.js';
import { enter } from './enter.js';

const flow = signInFlow({
  openBrowser: (state) => invoke('open_url', { url: `${API}/connect/desktop?state=${state}` }),
  claim: (state) => api('/api/v1/desktop/claim',
    { method: 'POST', body: { state }, auth: false, timeout: CALL_LIMIT_MS }),
  keepKey: (key) => invoke('key_set', { key }),
  useKey: (key) => {
    S.key = key;
    return enter();
  },
  showError: loginError,
  showIdle: showLogin,
  tell: toast,
});

export async function login() {
  show('login-err', false);
  const state = newState();
  const code = await confirmCode(state);
  $('login-code').textContent = code;
  show('login-code-row', code !== '');
  show('login-btn', false);
  show('login-retry', false);
  show('login-wait', true);
  await flow.start(state);
}

export const cancelLogin = () => flow.cancel();
