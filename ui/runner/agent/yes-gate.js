// When a confirmation's yes takes input. The dialog takes the keyboard focus to be answered, so a
// person typing in another window when it comes up must not answer it by accident: the yes waits
// until the dialog has been on screen with the focus for `delayMs` without a break, each loss of
// the focus starts the wait again, and until then every key is ignored, as is a key held down
// from before until it is let go (a button takes a space on its release).
export const YES_DELAY_MS = 1000;

// onArmed(bool) hears each change; timers ({setTimeout, clearTimeout}) run the wait.
export function yesGate({ onArmed, delayMs = YES_DELAY_MS, timers = globalThis }) {
  let armed = false;
  let timer = null;
  const held = new Set();

  const wait = (on) => {
    if (!on) {
      timers.clearTimeout(timer);
      timer = null;
    } else if (timer === null && !armed) {
      timer = timers.setTimeout(() => {
        timer = null;
        armed = true;
        onArmed(true);
      }, delayMs);
    }
  };

  return {
    get armed() {
      return armed;
    },
    // Whether the dialog is on screen and its window has the focus.
    focused(on) {
      if (on) {
        wait(true);
        return;
      }
      wait(false);
      held.clear();
      if (armed) {
        armed = false;
        onArmed(false);
      }
    },
    // Whether a key event (`keydown` or `keyup` of the physical key `code`) is to be ignored.
    ignores(type, code) {
      if (type === 'keydown') {
        if (armed && !held.has(code)) return false;
        held.add(code);
        return true;
      }
      return held.delete(code) || !armed;
    },
    close() {
      wait(false);
      held.clear();
    },
  };
}
