// Puts the runner together from its parts. Everything outside the page's own logic comes in:
// the host bridge, the service calls, the window's view, the clock and the storage, so that the
// same code runs in the page and under a test with doubles.
import { errorText, faceOps } from './face.js';
import { performOps } from './perform.js';
import { permOps } from './perms.js';
import { text } from './safety.js';
import { createState } from './state.js';
import { STOP_LIMIT_MS, taskOps } from './task.js';

// deps: host ({invoke, listen}); makeApi(getKey), giving the request function that sends the
// task's key; createTask(api, {goal, client, signal, outlastMs}); view; sleep(ms); store ({get, set});
// screen ({width, height}); log (console-like); stopLimitMs, the stop call's time limit.
export function createRunner({ makeApi, ...deps }) {
  const ctx = { log: console, stopLimitMs: STOP_LIMIT_MS, ...deps, S: createState() };
  ctx.api = makeApi(() => ctx.S.key);
  Object.assign(ctx, faceOps(ctx));
  Object.assign(ctx, permOps(ctx));
  Object.assign(ctx, performOps(ctx));
  Object.assign(ctx, taskOps(ctx));
  ctx.start = () => start(ctx);
  return ctx;
}

// The events are subscribed at once, since the host delivers what it queued as soon as the
// page has loaded; a task waits until the platform and version have been learned.
function start(ctx) {
  const { S, host, log } = ctx;
  const ready = (async () => {
    try {
      S.os = String(await host.invoke('platform_name'));
      S.version = String(await host.invoke('app_version'));
      if (S.os === 'linux') S.limits = (await host.invoke('control_limits').catch(() => null)) ?? null;
      // Where the desktop hides Esc from the app, the dialog does not offer it.
      if (S.limits?.esc_twice === false) ctx.view.hideEscHint();
    } catch (e) {
      log.error('start-up', errorText(e));
    }
  })();
  try {
    host.listen('agent-start', ({ payload }) => ready
      .then(() => ctx.run(text(payload?.goal), text(payload?.key)))
      .catch((e) => log.error('run', errorText(e))));
    host.listen('user-activity', () => {
      if (S.task && !S.paused && !S.dialogOpen && !S.stop) ctx.pauseTask();
    });
    host.listen('stop-hotkey', () => ctx.requestStop('hotkey'));
    host.listen('agent-stop', () => ctx.requestStop('user'));
  } catch (e) {
    log.error('start-up', errorText(e));
  }
  return ready;
}
