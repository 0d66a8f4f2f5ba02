// Tabs and the toast.
import { page } from './state.js';
import { $, show } from './dom.js';
import { runTab } from './hooks.js';

const TABS = ['chat', 'image', 'video', 'gallery'];

export function tab(name) {
  for (const b of document.querySelectorAll('.tab[data-tab]')) {
    b.classList.toggle('on', b.dataset.tab === name);
  }
  for (const t of TABS) show(`pane-${t}`, t === name);
  show('convs', name === 'chat');
  if (name === 'chat') $('input').focus();
  runTab(name);
}

const TOAST_MS = 3800;

export function toast(text) {
  const el = $('toast');
  el.textContent = text;
  show(el, true);
  clearTimeout(page.toastT);
  page.toastT = setTimeout(() => show(el, false), TOAST_MS);
}
