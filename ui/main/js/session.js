// Switching between the sign-in page and the app.
import { S } from './state.js';
import { $, show } from './dom.js';
import { invoke } from './host.js';

// The error line keeps what it says: a failure shown there outlives the switch. The retry shows
// only when entering with a stored key has failed (enter.js).
export function showLogin() {
  show('app', false);
  show('starting', false);
  show('login', true);
  show('login-wait', false);
  show('login-retry', false);
  show('login-btn', true);
}

export function loginError(text) {
  $('login-err').textContent = text;
  show('login-err', true);
}

// Only the key goes: conversations, model choices, a streaming reply and a running task stay.
export function signedOut() {
  invoke('key_clear').catch(() => {});
  S.key = null;
  showLogin();
}
