// A toast with an undo button for a few seconds. Focus goes to the button, so that a keyboard
// user who deleted with the keyboard can undo at once; it goes back to the side bar when the
// toast leaves. A newer toast ends the older one's undo.
import { $ } from './dom.js';

let box = null;
let timer = 0;

function ensureBox() {
  if (box) return box;
  box = document.createElement('div');
  box.id = 'undo-toast';
  box.className = 'toast conv-undo';
  box.setAttribute('role', 'status');
  box.hidden = true;
  box.innerHTML = '<span class="undo-text"></span><button type="button" class="btn small undo-btn">برگرداندن</button>';
  document.body.append(box);
  return box;
}

function hide() {
  clearTimeout(timer);
  if (!box || box.hidden) return;
  const hadFocus = box.contains(document.activeElement);
  box.hidden = true;
  if (hadFocus) $('new-chat').focus();
}

export function undoToast(text, ms, undo) {
  const el = ensureBox();
  hide();
  el.querySelector('.undo-text').textContent = text;
  const old = el.querySelector('.undo-btn');
  const button = old.cloneNode(true);
  old.replaceWith(button);
  button.addEventListener('click', () => {
    hide();
    undo();
  }, { once: true });
  el.hidden = false;
  button.focus();
  timer = setTimeout(hide, ms);
}
