// Tabs and the toast.
import { page } from './state.js';
import { $, show } from './dom.js';
import { runTab } from './hooks.js';

const TABS = ['chat', 'image', 'video', 'gallery'];

// The selected tab alone is in the Tab order; the arrow keys move between tabs (tabKeys).
export function tab(name) {
  for (const b of document.querySelectorAll('.tab[data-tab]')) {
    const on = b.dataset.tab === name;
    b.classList.toggle('on', on);
    b.setAttribute('aria-selected', String(on));
    b.tabIndex = on ? 0 : -1;
  }
  for (const t of TABS) show(`pane-${t}`, t === name);
  show('convs', name === 'chat');
  if (name === 'chat') $('input').focus();
  runTab(name);
}

const STEPS = { ArrowDown: 1, ArrowUp: -1 };

export function tabKeys(e) {
  const tabs = [...document.querySelectorAll('.tab[data-tab]')];
  const at = tabs.indexOf(e.target);
  if (at < 0) return;
  let to;
  if (e.key === 'Home') to = 0;
  else if (e.key === 'End') to = tabs.length - 1;
  else if (Object.hasOwn(STEPS, e.key)) to = (at + STEPS[e.key] + tabs.length) % tabs.length;
  else return;
  e.preventDefault();
  tab(tabs[to].dataset.tab);
  tabs[to].focus();
}

const TOAST_MS = 3800;

export function toast(text) {
  const el = $('toast');
  el.textContent = text;
  show(el, true);
  clearTimeout(page.toastT);
  page.toastT = setTimeout(() => show(el, false), TOAST_MS);
}
