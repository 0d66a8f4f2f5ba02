// The runner page's elements. Every text goes in as text, never as markup.
import { drawShot } from './draw.js';
import { yesGate } from './yes-gate.js';

export function createView(doc) {
  const $ = (id) => doc.getElementById(id);
  const body = doc.body;
  const win = doc.defaultView;

  // A confirmation's yes, held back until the dialog has been on screen, and for keys had the
  // focus, for a while.
  let gate = null;
  const dropGate = () => {
    gate?.close();
    gate = null;
  };
  const onScreen = () => body.dataset.mode === 'dialog' && doc.visibilityState === 'visible';
  const seen = () => {
    gate?.shown(onScreen());
    gate?.focused(onScreen() && doc.hasFocus());
  };
  win.addEventListener('focus', seen);
  win.addEventListener('blur', seen);
  doc.addEventListener('visibilitychange', seen);
  for (const type of ['keydown', 'keyup']) {
    win.addEventListener(type, (e) => {
      if (!gate?.ignores(e.type, e.code || e.key)) return;
      e.preventDefault();
      e.stopImmediatePropagation();
    }, true);
  }

  // The dialog's height with its content laid out whole, whatever the window's height is now.
  function contentHeight() {
    const box = $('dialog');
    box.style.height = 'auto';
    const height = box.getBoundingClientRect().height;
    box.style.height = '';
    return Math.ceil(height);
  }

  function fillPerms(showPerms) {
    $('dlg-perms').hidden = !showPerms;
    $('dlg-actions').hidden = showPerms;
  }

  return {
    // Answers, for the dialog, the height its window needs; the permission sheet, whose rows
    // and hint change while it is shown, keeps the window's full height.
    setMode(m) {
      body.dataset.mode = m;
      if (m !== 'dialog') {
        dropGate();
        return undefined;
      }
      seen();
      return $('dlg-perms').hidden ? contentHeight() : undefined;
    },
    // A live region: the same text again is not said again.
    setBarText(s) {
      if ($('bar-text').textContent !== s) $('bar-text').textContent = s;
    },
    setPaused(on) {
      body.classList.toggle('paused', on);
      $('bar-resume').hidden = !on;
    },

    // `guarded`: a confirmation, whose yes takes no input for a moment (see yes-gate.js).
    async fillDialog({ title, lead = '', text, note = '', yes, no, input, shot, list, guarded = false }) {
      dropGate();
      $('dlg-yes').disabled = guarded;
      fillPerms(false);
      $('dlg-title').textContent = title;
      $('dlg-lead').textContent = lead;
      $('dlg-lead').hidden = !(lead && text);
      $('dlg-text').textContent = text;
      $('dlg-text').hidden = !text;
      $('dlg-text').classList.toggle('quoted', Boolean(lead));
      $('dlg-note').textContent = note;
      $('dlg-note').hidden = !note;
      const ol = $('dlg-list');
      ol.replaceChildren(...(list ?? []).map((line) => {
        const li = doc.createElement('li');
        li.textContent = line;
        return li;
      }));
      ol.hidden = !list;
      $('dlg-yes').textContent = yes;
      $('dlg-no').textContent = no;
      const field = $('dlg-input');
      field.hidden = !input;
      field.value = '';
      const cv = $('dlg-canvas');
      cv.hidden = !shot;
      if (shot) await drawShot(cv, shot);
    },
    hideEscHint() {
      $('esc-hint').hidden = true;
    },
    // A confirmation starts on its no, so that a key meant for another window cannot say yes.
    focusDialog({ input = false, guarded = false } = {}) {
      if (guarded) {
        gate = yesGate({ onArmed: (armed) => { $('dlg-yes').disabled = !armed; } });
        seen();
      }
      (input ? $('dlg-input') : guarded ? $('dlg-no') : $('dlg-yes')).focus();
    },
    // The typed text while the field is shown, else null.
    inputValue() {
      const field = $('dlg-input');
      return field.hidden ? null : field.value;
    },

    showPerms({ title, text }) {
      $('dlg-title').textContent = title;
      $('dlg-lead').hidden = true;
      $('dlg-text').textContent = text;
      $('dlg-text').hidden = false;
      $('dlg-text').classList.remove('quoted');
      $('dlg-note').hidden = true;
      $('dlg-list').hidden = true;
      $('dlg-canvas').hidden = true;
      $('dlg-input').hidden = true;
      fillPerms(true);
    },
    paintPerms({ rows, restartPrimary, hint }) {
      for (const row of doc.querySelectorAll('#dlg-perms .perm')) {
        const { ok, state } = rows[row.dataset.kind];
        row.classList.toggle('ok', ok);
        row.querySelector('.state').textContent = state;
        row.querySelector('button').hidden = ok;
      }
      $('perm-restart').classList.toggle('primary', restartPrimary);
      $('perm-hint').textContent = hint;
    },
    hidePerms() {
      fillPerms(false);
    },
  };
}
