// One computer task from the goal to its last report: creation, the passes of the loop, closing.
import { errorText, errorWords } from '../../shared/errors.js';
import { confirmStep } from './confirm.js';
import { putsText } from './patterns.js';
import { blockedReason, clip, describe, text } from './safety.js';
import { stopFor, stopping } from './state.js';
import {
  APP_ERROR, ASKING, BAR_THINKING, BROKEN_ANSWER, BUSY, DLG, FROM_SERVICE, NOT_STARTED, NO_TASK, RESULT,
  SUMMARY_DONE, SUMMARY_STOPPED, WHY,
} from './texts.js';

const ENDING = new Set([401, 403, 404]);
export const STOP_LIMIT_MS = 10_000;

const isRecord = (v) => Boolean(v) && typeof v === 'object' && !Array.isArray(v);

// Typing, or keys that would put text where the focus is: never done into a password field.
const typesText = (a) => a.type === 'type' || (a.type === 'key' && putsText(a.keys));

// The words for the person at the end of a task.
export function summaryOf(final) {
  return text(final.summary) || WHY.get(final.reason) || (final.status === 'done' ? SUMMARY_DONE : SUMMARY_STOPPED);
}

// api: the service calls; createTask(api, options): the task's creation; face: the window's
// controls (faceOps); perms: the permissions and consent (permOps); performAction (performOps).
export function taskOps({
  S, host, api, createTask, sleep, screen, log, stopLimitMs, face, perms, performAction,
}) {
  const setStop = (reason) => stopFor(S, reason);

  async function run(goal, key) {
    if (S.phase !== 'idle') {
      face.report({ type: 'error', text: BUSY });
      return;
    }
    S.phase = 'running';
    S.stopReason = null;
    S.key = key;
    S.task = null;
    // A stop aborts the run's service call in flight at once.
    S.calls = new AbortController();
    try {
      if (!(await perms.ensurePerms())) {
        face.report({ type: 'done', status: 'stopped', summary: perms.noPermsText() });
        return;
      }
      if (!(await perms.ensureConsent())) {
        face.report({ type: 'done', status: 'stopped', summary: NOT_STARTED });
        return;
      }
      let t;
      try {
        t = await startTask(goal);
      } catch (e) {
        if (stopping(S)) face.report({ type: 'done', status: 'stopped', summary: summaryOf({ reason: S.stopReason }) });
        else face.report({ type: 'error', text: errorWords(e) });
        return;
      }
      if (!t || typeof t !== 'object') {
        face.report({ type: 'error', text: NO_TASK });
        return;
      }
      await loop(t, goal);
    } finally {
      // 'idle' comes last: a goal that comes while the windows are put away is refused, so the
      // old run cannot hide the new one's dialog.
      S.task = null;
      S.calls = null;
      face.resumeTask();
      await face.quiet('watch', { on: false });
      await face.quiet('frame', { on: false });
      await face.mode('hidden');
      S.stopReason = null;
      S.phase = 'idle';
    }
  }

  function startTask(goal) {
    // The service accepts only its two platform names, 'windows' and 'macos': every desktop but
    // macOS, Linux included, goes out as 'windows'.
    const client = {
      os: S.os === 'macos' ? 'macos' : 'windows',
      version: S.version,
      width: Math.round(screen.width),
      height: Math.round(screen.height),
    };
    // A stop ends a quote at once; a creation already sent is awaited for as long as a stop call
    // may take, so that the task it made is stopped (and not billed) rather than left running.
    return createTask(api, { goal, client, signal: S.calls.signal, outlastMs: stopLimitMs });
  }

  // The stop call has a time limit of its own, so that a service that never answers cannot
  // hold the task open; a failure, or an answer without a status, counts as "stopped".
  async function closeAtService(id, reason) {
    try {
      const closed = await api(`/api/v1/agent/tasks/${id}/stop`, {
        method: 'POST', body: { reason }, signal: AbortSignal.timeout(stopLimitMs),
      });
      if (isRecord(closed) && typeof closed.status === 'string') return { ...closed };
    } catch { /* counts as stopped */ }
    return { status: 'stopped' };
  }

  async function loop(t, goal) {
    const id = String(t.id);
    S.task = { id };
    S.shots = [];
    face.resumeTask();
    let result = RESULT.first;
    let final = null;

    // A stop that came with the creation's answer goes straight to the stop call.
    if (!stopping(S)) {
      await face.mode('bar');
      face.report({ type: 'started' });
      await host.invoke('frame', { on: true }).catch((e) => log.error('frame', errorText(e)));
      await face.grace(3, `«${clip(goal, 40)}» · `);
    }

    let broken = false;
    try {
      while (!stopping(S)) {
        if (S.phase === 'paused') {
          while (S.phase === 'paused') await sleep(150);
          if (stopping(S)) break;
          await face.grace(3);
          if (stopping(S)) break;
          result = RESULT.afterPause;
        }

        const cap = await host.invoke('capture');
        if (stopping(S)) break;
        const why = blockedReason(cap);
        if (why) {
          const go = await face.dialog({ ...DLG.blocked, text: why });
          if (go !== true) { setStop('user'); break; }
          result = RESULT.blockedDone;
          continue;
        }

        S.shots.push(cap.jpeg);
        if (S.shots.length > 3) S.shots.shift();
        face.barText(BAR_THINKING);

        let answer;
        try {
          answer = await api(`/api/v1/agent/tasks/${id}/step`, {
            method: 'POST',
            body: {
              screenshots: [...S.shots],
              width: cap.width,
              height: cap.height,
              result,
              context: { app: cap.app, title: cap.title, password_focused: cap.password_focused === true },
            },
            signal: S.calls.signal,
          });
        } catch (e) {
          if (stopping(S)) break;
          if (ENDING.has(e?.status)) {
            setStop('error');
            final = { status: 'failed', summary: errorWords(e) };
            break;
          }
          const again = await face.dialog({ ...DLG.stepFailed, text: errorWords(e) });
          if (again !== true) { setStop('error'); break; }
          continue;
        }

        // An answer that says nothing readable about the task must never pass for its end.
        if (!isRecord(answer) || typeof answer.status !== 'string') {
          broken = true;
          setStop('error');
          final = { status: 'failed', summary: BROKEN_ANSWER };
          break;
        }
        if (answer.status !== 'running') { final = answer; break; }
        if (stopping(S)) break;
        if (S.phase === 'paused') continue;

        const a = answer.action;
        if (!a || typeof a !== 'object') throw new Error('the step answer has no action');
        face.barText(describe(a));

        if (a.type === 'ask_user') {
          face.report({ type: 'status', text: ASKING });
          const reply = await face.dialog({ ...DLG.question, lead: FROM_SERVICE, text: text(a.question), input: true });
          if (reply === false) { setStop('user'); break; }
          result = RESULT.answered + reply;
          continue;
        }

        if (a.type === 'handover' || (cap.password_focused === true && typesText(a))) {
          const message = a.type === 'handover' ? text(a.message) : '';
          const done = await face.dialog({ ...DLG.handover, ...(message ? { lead: FROM_SERVICE, text: message } : {}) });
          if (done !== true) { setStop('user'); break; }
          result = RESULT.handedOver;
          continue;
        }

        const yes = await confirmStep({ host, face, limits: S.limits }, answer, a, cap);
        // The element lookup, and any question, took time: a stop or a pause meanwhile wins.
        if (stopping(S)) break;
        if (S.phase === 'paused') continue;
        if (yes === false) { result = RESULT.declined; continue; }
        if (yes) face.barText(describe(a));

        face.report({ type: 'status', text: describe(a) });
        let out;
        try {
          out = await performAction(a, yes === true, cap);
        } catch (e) {
          out = RESULT.failed + errorText(e);
        }
        if (out === null) continue;
        result = out;
        // A stop during the action ends the task as soon as the action returns.
        if (stopping(S)) break;
        await sleep(a.type === 'wait' ? 200 : 700);
      }
    } catch (e) {
      final ??= { status: 'failed', summary: APP_ERROR + errorWords(e) };
      setStop('error');
    }

    if (!final || final.status === 'failed') {
      const before = final;
      final = await closeAtService(id, S.stopReason || 'user');
      if (text(before?.summary)) final.summary = before.summary;
      if (broken) final.status = 'failed';
    }
    face.report({ type: 'done', status: final.status, summary: summaryOf(final) });
  }

  return { run };
}
