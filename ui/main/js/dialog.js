// Modal dialogs over the page. The box carries role="dialog", aria-modal and its name in the
// markup; this module moves the focus in, keeps Tab and Shift+Tab inside, closes on Escape and
// on a click on the backdrop, makes the rest of the page inert meanwhile, and gives the focus
// back to what opened the dialog.
//
//   const sheet = modal({ backdrop: $('settings'), box: $('settings-box') });
//   sheet.open();          // focus goes to the box's first control (or its [data-autofocus])
//   sheet.close();
//
// Dialogs stack: the newest one open takes the keys, and closing it hands back to the one below.

const FOCUSABLE = 'a[href], button, input, select, textarea, video[controls], audio[controls],'
  + ' [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

const stack = [];

// What the keyboard can reach inside `root`, in order: enabled and shown.
export function focusables(root) {
  return [...root.querySelectorAll(FOCUSABLE)].filter((el) => !el.disabled
    && el.getClientRects().length > 0 && !el.closest('[hidden], [inert]'));
}

function onKey(e) {
  const top = stack.at(-1);
  if (!top) return;
  if (e.key === 'Escape') {
    e.preventDefault();
    e.stopPropagation();
    top.close();
  } else if (e.key === 'Tab') {
    const list = focusables(top.box);
    if (list.length === 0) {
      e.preventDefault();
      return;
    }
    const at = list.indexOf(document.activeElement);
    const last = list.length - 1;
    // From outside the box, or past either end, the focus wraps round inside it.
    if (e.shiftKey && at <= 0) {
      e.preventDefault();
      list[last].focus();
    } else if (!e.shiftKey && (at < 0 || at === last)) {
      e.preventDefault();
      list[0].focus();
    }
  }
}

// Captured at the document, so that no other key handler of the page sees a dialog's keys first.
document.addEventListener('keydown', onKey, true);

// Everything beside the backdrop goes inert, except live regions, which still speak (a toast
// over the viewer). Only what this opening made inert is made live again.
function inertOthers(backdrop) {
  const made = [];
  for (const el of document.body.children) {
    if (el === backdrop || el.inert || el.matches('[aria-live], [role="status"], [role="alert"]')) continue;
    el.inert = true;
    made.push(el);
  }
  return made;
}

// `returnTo` finds where the focus goes when the opener has left the page meanwhile.
export function modal({ backdrop, box, onClose = () => {}, returnTo = () => null }) {
  let opener = null;
  let inerted = [];
  const self = {
    box,
    isOpen: () => stack.includes(self),
    open() {
      if (self.isOpen()) return;
      opener = document.activeElement;
      backdrop.hidden = false;
      inerted = inertOthers(backdrop);
      stack.push(self);
      const first = box.querySelector('[data-autofocus]') ?? focusables(box)[0] ?? box;
      if (first === box) box.tabIndex = -1;
      first.focus();
    },
    close() {
      const at = stack.indexOf(self);
      if (at < 0) return;
      stack.splice(at, 1);
      for (const el of inerted) el.inert = false;
      inerted = [];
      backdrop.hidden = true;
      onClose();
      const back = opener?.isConnected && opener !== document.body ? opener : returnTo();
      opener = null;
      back?.focus();
    },
  };
  backdrop.addEventListener('click', (e) => {
    if (e.target === backdrop) self.close();
  });
  return self;
}
