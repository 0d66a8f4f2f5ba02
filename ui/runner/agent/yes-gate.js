// When a confirmation's yes takes input. The dialog takes the keyboard focus to be answered, so a
// person typing in another window when it comes up must not answer it by accident: keys count
// only once the dialog has had the focus for `delayMs` without a break (each loss of the focus
// starts that wait again), and until then every key is ignored, as is a key held down from before
// until it is let go (a button takes a space on its release). A click is aimed, not typed: the yes
// takes it once the dialog has been on screen for `delayMs`, with the focus or without it (a
// desktop may not hand the focus to the dialog at all, as sway does not to an XWayland window).
export const YES_DELAY_MS = 1000;

// A wait of `ms` that tells `heard(true)` when it is over and `heard(false)` when it is undone.
function wait(timers, ms, heard) {
  let timer = null;
  let over = false;
  const stop = () => {
    timers.clearTimeout(timer);
    timer = null;
  };
  return {
    get over() {
      return over;
    },
    set(on) {
      if (on) {
        if (timer === null && !over) {
          timer = timers.setTimeout(() => {
            timer = null;
            over = true;
            heard(true);
          }, ms);
        }
        return;
      }
      stop();
      if (over) {
        over = false;
        heard(false);
      }
    },
    stop,
  };
}

// onArmed(bool) hears each change of whether a click may say yes; timers ({setTimeout,
// clearTimeout}) run the waits.
export function yesGate({ onArmed, delayMs = YES_DELAY_MS, timers = globalThis }) {
  const pointer = wait(timers, delayMs, onArmed);
  const keys = wait(timers, delayMs, () => {});
  const held = new Set();
  const focused = (on) => {
    keys.set(on);
    if (!on) held.clear();
  };

  return {
    // Whether a click on the yes counts.
    get armed() {
      return pointer.over;
    },
    // Whether keys reach the dialog.
    get keysArmed() {
      return keys.over;
    },
    // Whether the dialog is on screen.
    shown(on) {
      pointer.set(on);
      if (!on) focused(false);
    },
    // Whether the dialog is on screen and its window has the focus.
    focused,
    // Whether a key event (`keydown` or `keyup` of the physical key `code`) is to be ignored.
    ignores(type, code) {
      if (type === 'keydown') {
        if (keys.over && !held.has(code)) return false;
        held.add(code);
        return true;
      }
      return held.delete(code) || !keys.over;
    },
    close() {
      pointer.stop();
      keys.stop();
      held.clear();
    },
  };
}
