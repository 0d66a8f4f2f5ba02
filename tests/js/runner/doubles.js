// Doubles for the runner's callers' side: a host bridge, a page view and a virtual clock.
import assert from 'node:assert/strict';

// Distinct captures in the form the service accepts: base64 text of a JPEG start.
export const JPEG = (n) => `/9j/${Buffer.from(`capture-${n}`.padEnd(12, '.')).toString('base64')}`;

// A host that answers the runner's commands from a script and records every call; `on` holds
// hooks run when a command is called, before it answers. `perform(action, args)` answers
// `perform`, args being the whole call (with `confirmed`).
// captures: Shot fields laid over a plain desktop shot, by capture number (1-based), or a function;
// an Error there fails the capture.
// limits: what the desktop hides from computer control (control_limits).
export function fakeHost({ platform = 'linux', captures = {}, perform, inspect, perms, limits, requestPerm, on = {} } = {}) {
  const handlers = new Map();
  const calls = [];
  let shots = 0;
  const answers = {
    platform_name: () => platform,
    app_version: () => '0.4.0',
    capture: () => {
      shots += 1;
      const extra = typeof captures === 'function' ? captures(shots) : captures[shots];
      // An Error with a kind fails as the host's bridge does; a plain one with its text alone.
      if (extra instanceof Error) throw extra.kind ? extra : extra.message;
      return { jpeg: JPEG(shots), width: 1280, height: 800, app: 'gedit', title: 'notes.txt', password_focused: false, ...extra };
    },
    perform: (args) => (perform ? perform(args.action, args) : `did ${args.action.type}`),
    inspect: ({ x, y }) => (inspect ? inspect(x, y) : { name: '', role: '', password: false }),
    perms: () => (perms ? perms() : { screen: true, accessibility: true }),
    control_limits: () => limits ?? { esc_twice: true, front_window: true, pointer_moves: true },
    request_perm: (args) => (requestPerm ? requestPerm(args) : false),
  };
  const host = {
    calls,
    reports: () => calls.filter(([c]) => c === 'report').map(([, a]) => a.detail),
    called: (cmd) => calls.filter(([c]) => c === cmd).map(([, a]) => a),
    async invoke(cmd, args = {}) {
      calls.push([cmd, args]);
      await on[cmd]?.(args, host);
      const answer = answers[cmd];
      return answer ? answer(args) : null;
    },
    listen(event, handler) {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    },
    // Gives back what the handler returned, so a test can wait for the run an event started.
    emit(event, payload = null) {
      const handler = handlers.get(event);
      assert.ok(handler, `nobody listens to ${event}`);
      return handler({ event, payload });
    },
  };
  return host;
}

// A page view that keeps what the person would see. Dialogs are answered by `answer(dialog)`,
// which gives true, false, a typed text (for a dialog with a field) or undefined to leave it open.
export function fakeView(runnerRef, answer = () => true) {
  const view = {
    mode: 'bar',
    paused: false,
    bar: [],
    dialogs: [],
    typed: null,
    perms: [],
    setMode(m) { view.mode = m; },
    setBarText(s) { view.bar.push(s); },
    setPaused(on) { view.paused = on; },
    hideEscHint() { view.escHint = false; },
    async fillDialog(opts) { view.dialogs.push(opts); view.typed = opts.input ? '' : null; },
    focusDialog() {
      const dialog = view.dialogs.at(-1);
      setImmediate(() => {
        const reply = answer(dialog, view.dialogs.length);
        if (reply === undefined) return;
        if (typeof reply === 'string') {
          view.typed = reply;
          runnerRef().dialogYes();
        } else if (reply) {
          runnerRef().dialogYes();
        } else {
          runnerRef().dialogNo();
        }
      });
    },
    inputValue: () => view.typed,
    showPerms(opts) { view.dialogs.push({ ...opts, perms: true }); },
    paintPerms(model) { view.perms.push(model); },
    hidePerms() {},
  };
  return view;
}

// Virtual time: every sleep moves the clock and lets other work run before it returns. A loop
// that never ends runs out of virtual time instead of hanging the suite.
export function fakeClock(onSleep = () => {}, limit = 30 * 60_000) {
  const clock = {
    now: 0,
    sleeps: [],
    sleep: async (ms) => {
      if (clock.now > limit) throw new Error('virtual time ran out');
      clock.now += ms;
      clock.sleeps.push(ms);
      await new Promise((resolve) => setImmediate(resolve));
      await onSleep(ms, clock);
    },
  };
  return clock;
}

export function memoryStore(initial = {}) {
  const data = new Map(Object.entries(initial));
  return { data, get: (k) => data.get(k) ?? null, set: (k, v) => data.set(k, v) };
}
