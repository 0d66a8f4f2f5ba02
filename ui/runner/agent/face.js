// The runner window's faces and the person's controls: bar, countdown, pause, stop and dialog.
import { errorText } from '../../shared/errors.js';
import { holdForDialog, stopFor, stopping } from './state.js';
import { BAR_PAUSED, BAR_STOPPING, FA_DIGITS, GRACE_TAIL, NO_ANSWER } from './texts.js';

const faDigits = (n) => String(n).replace(/[0-9]/g, (d) => FA_DIGITS[d]);

export function faceOps({ S, host, view, sleep, log }) {
  const quiet = (cmd, args) => host.invoke(cmd, args).catch(() => null);
  const watch = (on) => quiet('watch', { on });

  // The dialog's window is as tall as the view measures its content.
  async function mode(m) {
    const height = m === 'bar' || m === 'dialog' ? view.setMode(m) : undefined;
    try {
      await host.invoke('set_mode', height === undefined ? { mode: m } : { mode: m, height });
    } catch (e) {
      log.error('set_mode', errorText(e));
    }
  }

  const barText = (s) => view.setBarText(s);

  // Hands-off countdown: the watcher stays off until it has run out, and stays off after a stop.
  async function grace(sec, prefix = '') {
    await watch(false);
    for (let n = sec; n >= 1 && !stopping(S); n--) {
      barText(`${prefix}${faDigits(n)}${GRACE_TAIL}`);
      await sleep(1000);
    }
    if (!stopping(S)) await watch(true);
  }

  function pauseTask() {
    S.phase = 'paused';
    view.setPaused(true);
    barText(BAR_PAUSED);
  }

  function resumeTask() {
    if (S.phase === 'paused') S.phase = 'running';
    view.setPaused(false);
  }

  function requestStop(reason) {
    if (S.phase === 'idle') return;
    stopFor(S, reason);
    S.calls?.abort();
    barText(BAR_STOPPING);
    if (S.dialogResolve) S.dialogResolve(false);
    if (S.permsDone) S.permsDone(false);
    resumeTask();
  }

  // The bar's own button: the host's stop flag is set too, as by the chat's stop and Esc twice,
  // so that typing or a wait under way ends at once instead of running to its end.
  function barStop() {
    if (S.phase === 'idle') return;
    requestStop('user');
    quiet('agent_stop');
  }

  // `lead`: a fixed line over `text`, saying whose words it holds; `note`: a line under the field.
  async function dialog({
    title, lead = '', text = '', note = '', yes, no, input = false, shot = null, list = null, guarded = false,
  }) {
    const release = holdForDialog(S);
    await watch(false);
    await view.fillDialog({ title, lead, text, note, yes, no, input, shot, list, guarded });
    await mode('dialog');
    view.focusDialog({ input, guarded });
    return new Promise((resolve) => {
      S.dialogResolve = async (answer) => {
        S.dialogResolve = null;
        if (S.task) {
          await mode('bar');
          await grace(2);
        }
        release();
        resolve(answer);
      };
      // A stop that came while the dialog was being prepared found nothing to answer.
      if (stopping(S)) S.dialogResolve(false);
    });
  }

  function dialogYes() {
    if (!S.dialogResolve) return;
    const typed = view.inputValue();
    S.dialogResolve(typed === null ? true : typed.trim() || NO_ANSWER);
  }

  function dialogNo() {
    if (S.dialogResolve) S.dialogResolve(false);
  }

  // Reports go out without waiting for the host.
  function report(detail) {
    host.invoke('report', { detail }).catch((e) => log.error('report', errorText(e)));
  }

  return { quiet, watch, mode, barText, grace, pauseTask, resumeTask, requestStop, barStop, dialog, dialogYes, dialogNo, report };
}
