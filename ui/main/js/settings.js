// The settings sheet, a modal dialog: the account, computer use with the macOS permissions it
// needs, and the program's version and pages.
import { S } from './state.js';
import { $, show } from './dom.js';
import { fa, faDigits } from './format.js';
import { invoke } from './host.js';
import { API } from './service.js';
import { signedOut } from './session.js';
import { modal } from './dialog.js';
import { onFocus, onWire } from './hooks.js';

const RECHECK_MS = 1500;
const GRANTED = '✓ داده شد';
const NOT_GRANTED = 'هنوز داده نشده';

let sheet = null;
const isOpen = () => Boolean(sheet?.isOpen());
const closeSettings = () => sheet.close();
const openPage = (path) => invoke('open_url', { url: `${API}${path}` }).catch(() => {});

function serviceHost() {
  try {
    return new URL(API).hostname;
  } catch {
    return '';
  }
}

// A host that cannot tell counts as having both permissions.
export async function paintPerms() {
  let flags;
  try {
    flags = await invoke('perms');
  } catch {
    flags = { screen: true, accessibility: true };
  }
  for (const row of $('st-perms').querySelectorAll('.perm[data-kind]')) {
    const granted = Boolean(flags?.[row.dataset.kind]);
    row.classList.toggle('ok', granted);
    row.querySelector('.perm-state').textContent = granted ? GRANTED : NOT_GRANTED;
    show(row.querySelector('button'), !granted);
  }
}

// The texts are written once per opening; only the permission rows are painted again later.
export async function openSettings() {
  const name = typeof S.me?.name === 'string' ? S.me.name : '';
  $('st-name').textContent = name || 'حساب من';
  $('st-bal').textContent = `${fa(S.me?.credits?.available ?? 0)} اعتبار`;
  $('st-ver').textContent = `تاروین دسکتاپ ${faDigits(S.version)}`;
  const perms = S.os === 'macos' && S.pcAllowed;
  show('st-perms', perms);
  if (perms) await paintPerms();
  sheet.open();
}

async function askPerm(kind) {
  try {
    await invoke('request_perm', { kind });
  } catch {
    // The rows are painted again all the same.
  }
  setTimeout(paintPerms, RECHECK_MS);
}

function wireSettings() {
  sheet = modal({ backdrop: $('settings'), box: $('settings-box') });
  $('settings-btn').addEventListener('click', openSettings);
  $('settings-close').addEventListener('click', closeSettings);
  for (const row of $('st-perms').querySelectorAll('.perm[data-kind]')) {
    row.querySelector('button').addEventListener('click', () => askPerm(row.dataset.kind));
  }
  $('st-credits').addEventListener('click', () => openPage('/app/credits'));
  $('st-logout').addEventListener('click', () => {
    closeSettings();
    signedOut();
  });
  $('st-relaunch').addEventListener('click', () => invoke('relaunch').catch(() => {}));
  $('st-site-name').textContent = serviceHost();
  $('st-site').addEventListener('click', () => openPage('/'));
  $('st-download').addEventListener('click', () => openPage('/download'));
}

onWire(wireSettings);
onFocus(() => {
  if (isOpen() && S.os === 'macos') paintPerms();
});
