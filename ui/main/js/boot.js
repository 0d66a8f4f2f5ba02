// Start-up of the main window and the wiring of the frame's controls.
import { S, page } from './state.js';
import { $, show } from './dom.js';
import { drawIcons } from './icons.js';
import { invoke, errorWords } from './host.js';
import { API } from './service.js';
import { showLogin, loginError } from './session.js';
import { refreshMe } from './account.js';
import { tab, tabKeys } from './shell.js';
import { login, cancelLogin } from './login.js';
import { enter } from './enter.js';
import { wireConvs } from './conversations.js';
import { wireComposer } from './composer.js';
import { runWires, runFocus } from './hooks.js';

function onFocus() {
  if (S.key && !$('app').hidden) refreshMe();
  runFocus();
}

function wire() {
  $('login-btn').addEventListener('click', login);
  $('login-cancel').addEventListener('click', cancelLogin);
  $('login-retry').addEventListener('click', () => {
    show('login-err', false);
    enter();
  });
  for (const b of document.querySelectorAll('.tab[data-tab]')) {
    b.addEventListener('click', () => tab(b.dataset.tab));
    b.addEventListener('keydown', tabKeys);
  }
  $('balance').addEventListener('click', () => {
    invoke('open_url', { url: `${API}/app/credits` }).catch(() => {});
  });
  wireConvs();
  wireComposer();
  window.addEventListener('focus', onFocus);
  runWires();
}

async function askHost() {
  try {
    S.os = await invoke('platform_name');
    S.version = await invoke('app_version');
  } catch {
    // Whatever was not answered keeps its value at start.
  }
}

export async function boot() {
  try {
    drawIcons(document.body);
    page.helloNode = $('hello');
    await askHost();
    document.body.classList.toggle('macos', S.os === 'macos');
    wire();
    try {
      S.key = (await invoke('key_get')) || null;
    } catch {
      S.key = null;
    }
    if (S.key) await enter();
    else showLogin();
  } catch (e) {
    console.error('start-up failed', e);
    showLogin();
    loginError(errorWords(e));
  }
}
