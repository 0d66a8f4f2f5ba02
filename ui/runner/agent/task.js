// One computer task from the goal to its last report: creation, the passes of the loop, closing.
import { confirmStep } from './confirm.js';
import { errorText } from './face.js';
import { putsText } from './patterns.js';
import { blockedReason, clip, describe, text } from './safety.js';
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

export function taskOps(ctx) {
  const { S, host, sleep, screen, log } = ctx;
  const setStop = (reason) => { if (!S.stop) S.stop = reason; };

  async function run(goal, key) {
    if (S.busy) {
      ctx.report({ type: 'error', text: BUSY });
      return;
    }
    S.busy = true;
    S.key = key;
    S.stop = null;
    S.task = null;
    // A stop aborts the run's service call in flight at once.
    S.calls = new AbortController();
    try {
      if (!(await ctx.ensurePerms())) {
        ctx.report({ type: 'done', status: 'stopped', summary: ctx.noPermsText() });
        return;
      }
      if (!(await ctx.ensureConsent())) {
        ctx.report({ type: 'done', status: 'stopped', summary: NOT_STARTED });
        return;
      }
      let t;
      try {
        t = await startTask(goal);
      } catch (e) {
        if (S.stop) ctx.report({ type: 'done', status: 'stopped', summary: summaryOf({ reason: S.stop }) });
        else ctx.report({ type: 'error', text: errorText(e) });
        return;
      }
      if (!t || typeof t !== 'object') {
        ctx.report({ type: 'error', text: NO_TASK });
        return;
      }
      await loop(t, goal);
    } finally {
      // `busy` goes last: a goal that comes while the windows are put away is refused, so the
      // old run cannot hide the new one's dialog.
      S.task = null;
      S.calls = null;
      ctx.resumeTask();
      await ctx.quiet('watch', { on: false });
      await ctx.quiet('frame', { on: false });
      await ctx.mode('hidden');
      S.stop = null;
      S.busy = false;
    }
  }

  function startTask(goal) {
    const client = {
      os: S.os === 'macos' ? 'macos' : 'windows',
      version: S.version,
      width: Math.round(screen.width),
      height: Math.round(screen.height),
    };
    // A stop ends a quote at once; a creation already sent is awaited for as long as a stop call
    // may take, so that the task it made is stopped (and not billed) rather than left running.
    return ctx.createTask(ctx.api, { goal, client, signal: S.calls.signal, outlastMs: ctx.stopLimitMs });
  }

  // The stop call has a time limit of its own, so that a service that never answers cannot
  // hold the task open; a failure, or an answer without a status, counts as "stopped".
  async function closeAtService(id, reason) {
    try {
      const closed = await ctx.api(`/api/v1/agent/tasks/${id}/stop`, {
        method: 'POST', body: { reason }, signal: AbortSignal.timeout(ctx.stopLimitMs),
      });
      if (isRecord(closed) && typeof closed.status === 'string') return { ...closed };
    } catch { /* counts as stopped */ }
    return { status: 'stopped' };
  }

  async function loop(t, goal) {
    const id = String(t.id);
    S.task = { id };
    S.shots = [];
    ctx.resumeTask();
    let result = RESULT.first;
    let final = null;

    // A stop that came with the creation's answer goes straight to the stop call.
    if (!S.stop) {
      await ctx.mode('bar');
      ctx.report({ type: 'started' });
      await host.invoke('frame', { on: true }).catch((e) => log.error('frame', errorText(e)));
      await ctx.grace(3, `«${clip(goal, 40)}» · `);
    }

    let broken = false;
    try {
      while (!S.stop) {
        if (S.paused) {
          while (S.paused && !S.stop) await sleep(150);
          if (S.stop) break;
          await ctx.grace(3);
          if (S.stop) break;
          result = RESULT.afterPause;
        }

        const cap = await host.invoke('capture');
        if (S.stop) break;
        const why = blockedReason(cap);
        if (why) {
          const go = await ctx.dialog({ ...DLG.blocked, text: why });
          if (go !== true) { setStop('user'); break; }
          result = RESULT.blockedDone;
          continue;
        }

        S.shots.push(cap.jpeg);
        if (S.shots.length > 3) S.shots.shift();
        ctx.barText(BAR_THINKING);

        let answer;
        try {
          answer = await ctx.api(`/api/v1/agent/tasks/${id}/step`, {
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
          if (S.stop) break;
          if (ENDING.has(e?.status)) {
            setStop('error');
            final = { status: 'failed', summary: errorText(e) };
            break;
          }
          const again = await ctx.dialog({ ...DLG.stepFailed, text: errorText(e) });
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
        if (S.stop) break;
        if (S.paused) continue;

        const a = answer.action;
        if (!a || typeof a !== 'object') throw new Error('the step answer has no action');
        ctx.barText(describe(a));

        if (a.type === 'ask_user') {
          ctx.report({ type: 'status', text: ASKING });
          const reply = await ctx.dialog({ ...DLG.question, lead: FROM_SERVICE, text: text(a.question), input: true });
          if (reply === false) { setStop('user'); break; }
          result = RESULT.answered + reply;
          continue;
        }

        if (a.type === 'handover' || (cap.password_focused === true && typesText(a))) {
          const message = a.type === 'handover' ? text(a.message) : '';
          const done = await ctx.dialog({ ...DLG.handover, ...(message ? { lead: FROM_SERVICE, text: message } : {}) });
          if (done !== true) { setStop('user'); break; }
          result = RESULT.handedOver;
          continue;
        }

        const yes = await confirmStep(ctx, answer, a, cap);
        // The element lookup, and any question, took time: a stop or a pause meanwhile wins.
        if (S.stop) break;
        if (S.paused) continue;
        if (yes === false) { result = RESULT.declined; continue; }
        if (yes) ctx.barText(describe(a));

        ctx.report({ type: 'status', text: describe(a) });
        let out;
        try {
          out = await ctx.performAction(a, yes === true, cap);
        } catch (e) {
          out = RESULT.failed + errorText(e);
        }
        if (out === null) continue;
        result = out;
        await sleep(a.type === 'wait' ? 200 : 700);
      }
    } catch (e) {
      final ??= { status: 'failed', summary: APP_ERROR + errorText(e) };
      setStop('error');
    }

    if (!final || final.status === 'failed') {
      const before = final;
      final = await closeAtService(id, S.stop || 'user');
      if (text(before?.summary)) final.summary = before.summary;
      if (broken) final.status = 'failed';
    }
    ctx.report({ type: 'done', status: final.status, summary: summaryOf(final) });
  }

  return { run, startTask, loop };
}
