// One computer task from the goal to its last report: creation, the passes of the loop, closing.
import { confirmStep } from './confirm.js';
import { errorText } from './face.js';
import { blockedReason, clip, describe, text } from './safety.js';
import {
  APP_ERROR, ASKING, BAR_THINKING, BUSY, DLG, NOT_STARTED, NO_TASK, RESULT,
  SUMMARY_DONE, SUMMARY_STOPPED, WHY,
} from './texts.js';

const ENDING = new Set([401, 403, 404]);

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
        ctx.report({ type: 'error', text: errorText(e) });
        return;
      }
      if (!t || typeof t !== 'object') {
        ctx.report({ type: 'error', text: NO_TASK });
        return;
      }
      await loop(t, goal);
    } finally {
      S.busy = false;
      S.task = null;
      S.stop = null;
      ctx.resumeTask();
      await ctx.quiet('watch', { on: false });
      await ctx.quiet('frame', { on: false });
      await ctx.mode('hidden');
    }
  }

  function startTask(goal) {
    const client = {
      os: S.os === 'macos' ? 'macos' : 'windows',
      version: S.version,
      width: Math.round(screen.width),
      height: Math.round(screen.height),
    };
    return ctx.createTask(ctx.api, { goal, client });
  }

  async function loop(t, goal) {
    const id = String(t.id);
    S.task = { id };
    S.shots = [];
    ctx.resumeTask();
    let result = RESULT.first;
    let final = null;

    await ctx.mode('bar');
    ctx.report({ type: 'started' });
    await host.invoke('frame', { on: true }).catch((e) => log.error('frame', errorText(e)));
    await ctx.grace(3, `«${clip(goal, 40)}» · `);

    try {
      while (!S.stop) {
        if (S.paused) {
          while (S.paused && !S.stop) await sleep(150);
          if (S.stop) break;
          await ctx.grace(3);
          result = RESULT.afterPause;
        }

        const cap = await host.invoke('capture');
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

        if (!answer || typeof answer !== 'object') throw new Error('the step answer is not a record');
        if (answer.status !== 'running') { final = answer; break; }
        if (S.stop) break;
        if (S.paused) continue;

        const a = answer.action;
        if (!a || typeof a !== 'object') throw new Error('the step answer has no action');
        ctx.barText(describe(a));

        if (a.type === 'ask_user') {
          ctx.report({ type: 'status', text: ASKING });
          const reply = await ctx.dialog({ ...DLG.question, text: text(a.question), input: true });
          if (reply === false) { setStop('user'); break; }
          result = RESULT.answered + reply;
          continue;
        }

        if (a.type === 'handover' || (a.type === 'type' && cap.password_focused === true)) {
          const done = await ctx.dialog({ ...DLG.handover, text: text(a.message) || DLG.handover.text });
          if (done !== true) { setStop('user'); break; }
          result = RESULT.handedOver;
          continue;
        }

        const yes = await confirmStep(ctx, answer, a, cap);
        if (yes !== null) {
          if (S.stop) break;
          if (!yes) { result = RESULT.declined; continue; }
          ctx.barText(describe(a));
        }

        ctx.report({ type: 'status', text: describe(a) });
        try {
          result = await host.invoke('perform', { action: a });
        } catch (e) {
          result = RESULT.failed + errorText(e);
        }
        await sleep(a.type === 'wait' ? 200 : 700);
      }
    } catch (e) {
      final ??= { status: 'failed', summary: APP_ERROR + errorText(e) };
      setStop('error');
    }

    if (!final || final.status === 'failed') {
      let closed;
      try {
        closed = await ctx.api(`/api/v1/agent/tasks/${id}/stop`, { method: 'POST', body: { reason: S.stop || 'user' } });
      } catch {
        closed = null;
      }
      const before = final;
      final = closed && typeof closed === 'object' ? { ...closed } : { status: 'stopped' };
      if (text(before?.summary)) final.summary = before.summary;
    }
    ctx.report({ type: 'done', status: final.status, summary: summaryOf(final) });
  }

  return { run, startTask, loop };
}
