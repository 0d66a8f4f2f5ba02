// Puts the runner together from its parts. Everything outside the page's own logic comes in:
// the host bridge, the service calls, the window's view, the clock and the storage, so that the
// same code runs in the page and under a test with doubles.
import { errorText } from '../../shared/errors.js';
import { faceOps } from './face.js';
import { performOps } from './perform.js';
import { permOps } from './perms.js';
import { text } from './safety.js';
import { createState } from './state.js';
import { STOP_LIMIT_MS, taskOps } from './task.js';

// host ({invoke, listen}); makeApi(getKey), giving the request function that sends the task's
// key; createTask(api, {goal, client, signal, outlastMs}); view; sleep(ms); store ({get, set});
// screen ({width, height}); log (console-like); stopLimitMs, the stop call's time limit.
// Answers the state and what the page's buttons and start-up call.
export function createRunner({
  host, makeApi, createTask, view, sleep, store, screen, log = console, stopLimitMs = STOP_LIMIT_MS,
}) {
  const S = createState();
  const api = makeApi(() => S.key);
  const face = faceOps({ S, host, view, sleep, log });
  const perms = permOps({ S, host, view, sleep, store, log, face });
  const { performAction } = performOps({ S, host, face });
  const { run } = taskOps({ S, host, api, createTask, sleep, screen, log, stopLimitMs, face, perms, performAction });
  const { barStop, resumeTask, dialogYes, dialogNo } = face;
  const { permAsk, permRestart, permLater } = perms;
  return {
    S,
    start: () => start({ S, host, view, log, face, run }),
    barStop, resumeTask, dialogYes, dialogNo, permAsk, permRestart, permLater,
  };
}

// The events are subscribed at once, since the host delivers what it queued as soon as the
// page has loaded; a task waits until the platform and version have been learned.
function start({ S, host, view, log, face, run }) {
  const ready = (async () => {
    try {
      S.os = String(await host.invoke('platform_name'));
      S.version = String(await host.invoke('app_version'));
      if (S.os === 'linux') S.limits = (await host.invoke('control_limits').catch(() => null)) ?? null;
      // Where the desktop hides Esc from the app, the dialog does not offer it.
      if (S.limits?.esc_twice === false) view.hideEscHint();
    } catch (e) {
      log.error('start-up', errorText(e));
    }
  })();
  try {
    host.listen('agent-start', ({ payload }) => ready
      .then(() => run(text(payload?.goal), text(payload?.key)))
      .catch((e) => log.error('run', errorText(e))));
    host.listen('user-activity', () => {
      if (S.task && S.phase === 'running') face.pauseTask();
    });
    host.listen('stop-hotkey', () => face.requestStop('hotkey'));
    host.listen('agent-stop', () => face.requestStop('user'));
  } catch (e) {
    log.error('start-up', errorText(e));
  }
  return ready;
}
