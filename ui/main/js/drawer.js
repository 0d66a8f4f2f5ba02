// The side bar as a drawer, where the view is too narrow to keep it beside the page (app.css
// folds it below a width). Choosing a tab or a conversation, Escape and a click beside it close it.
import { $ } from './dom.js';
import { onWire } from './hooks.js';

const isOpen = () => $('app').classList.contains('drawer');

function setOpen(open) {
  $('app').classList.toggle('drawer', open);
  $('drawer-btn').setAttribute('aria-expanded', String(open));
}

export function closeDrawer({ refocus = false } = {}) {
  if (!isOpen()) return;
  setOpen(false);
  if (refocus) $('drawer-btn').focus();
}

function openDrawer() {
  setOpen(true);
  $('side').querySelector('.tab[aria-selected="true"]')?.focus();
}

onWire(() => {
  const side = $('side');
  $('drawer-btn').addEventListener('click', () => (isOpen() ? closeDrawer() : openDrawer()));
  side.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && isOpen()) {
      e.stopPropagation();
      closeDrawer({ refocus: true });
    }
  });
  side.addEventListener('click', (e) => {
    if (e.target.closest('.tab, .conv .t, #new-chat')) closeDrawer();
  });
  $('app').addEventListener('click', (e) => {
    if (isOpen() && !side.contains(e.target) && !e.target.closest('#drawer-btn')) closeDrawer();
  });
});
