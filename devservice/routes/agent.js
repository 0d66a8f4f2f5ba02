// Computer tasks: the quote, creation against the quoted price, steps answered from the scripted
// plan, and stop.
import { setTimeout as sleep } from 'node:timers/promises';
import { HttpError } from '../http.js';
import { boolean, integer, number, object, oneOf, text } from '../validate.js';

const JPEG_BASE64 = /^\/9j\/[A-Za-z0-9+/]*={0,2}$/;

function checkClient(body) {
  const client = object(body.client, 'client');
  oneOf(client.os, 'client.os', ['macos', 'windows']);
  text(client, 'version');
  integer(client, 'width', { min: 1 });
  integer(client, 'height', { min: 1 });
  return { os: client.os, version: client.version, width: client.width, height: client.height };
}

function checkStep(body) {
  object(body);
  const shots = body.screenshots;
  if (!Array.isArray(shots) || shots.length < 1 || shots.length > 3) {
    throw new HttpError(400, 'فیلد «screenshots» باید ۱ تا ۳ تصویر داشته باشد.');
  }
  for (const s of shots) {
    if (typeof s !== 'string' || s.length % 4 !== 0 || !JPEG_BASE64.test(s)) {
      throw new HttpError(400, 'هر تصویر صفحه باید JPEG با کدگذاری base64 باشد.');
    }
  }
  const width = integer(body, 'width', { min: 1 });
  const height = integer(body, 'height', { min: 1 });
  text(body, 'result');
  const context = object(body.context, 'context');
  text(context, 'app');
  text(context, 'title');
  boolean(context, 'password_focused');
  return { width, height };
}

function taskRecord(task) {
  const out = {
    id: task.id, status: task.status, goal: task.goal, max_steps: task.max_steps,
    steps_used: task.steps_used, price_units: task.price_units, client: task.client,
    created_at: task.created_at,
  };
  if (task.summary) out.summary = task.summary;
  if (task.reason) out.reason = task.reason;
  return out;
}

// "NN%" coordinates become pixels of the capture the step was sent with.
function place(action, width, height) {
  const out = { ...action };
  for (const [name, size] of [['x', width], ['y', height], ['x2', width], ['y2', height]]) {
    const m = typeof out[name] === 'string' ? /^(\d+(?:\.\d+)?)%$/.exec(out[name]) : null;
    if (m) out[name] = Math.round((Number(m[1]) / 100) * (size - 1));
  }
  return out;
}

function end(task, fields) {
  task.status = fields.status ?? 'done';
  task.summary = fields.summary ?? task.summary;
  task.reason = fields.reason ?? task.reason;
}

function ownTask(ctx, id) {
  const account = ctx.auth();
  const task = ctx.store.tasks.get(id);
  if (!task || task.owner !== account) throw new HttpError(404, 'این کار پیدا نشد.');
  return task;
}

export const agentRoutes = [
  {
    method: 'GET', path: '/api/v1/agent/quote',
    handle: (ctx) => {
      ctx.auth();
      const { agent_enabled: enabled, price_units: price } = ctx.store.config;
      if (!enabled) throw new HttpError(403, 'کار با کامپیوتر برای این حساب باز نیست.');
      return price === null ? {} : { price_units: price };
    },
  },
  {
    method: 'POST', path: '/api/v1/agent/tasks',
    handle: (ctx) => {
      const account = ctx.auth();
      const body = object(ctx.body);
      const goal = text(body, 'goal', { nonEmpty: true, max: 2000 });
      const maxSteps = integer(body, 'max_steps', { min: 1 });
      const quoted = number(body, 'quoted_price_units', { optional: true });
      const client = checkClient(body);
      const { agent_enabled: enabled, price_units: price, step_credits: perStep } = ctx.store.config;
      if (!enabled) throw new HttpError(403, 'کار با کامپیوتر برای این حساب باز نیست.');
      if (quoted !== undefined && price !== null && quoted !== price) {
        throw new HttpError(409, 'قیمت عوض شده است؛ دوباره امتحان کن.');
      }
      // A long-task benchmark outgrows what the app asks for: the setting grants its own count.
      const granted = ctx.store.config.task_steps || maxSteps;
      const affordable = perStep > 0 ? Math.floor(account.credits.available / perStep) : granted;
      if (affordable < 1) throw new HttpError(402, 'اعتبار کافی نیست.');
      const task = {
        id: ctx.store.nextTaskId++, owner: account, status: 'running', goal,
        max_steps: Math.min(granted, affordable), steps_used: 0, price_units: price, client,
        created_at: new Date().toISOString(), summary: null, reason: null,
        plan: ctx.store.plan, next: 0, stop_reason: null,
      };
      ctx.store.tasks.set(String(task.id), task);
      return taskRecord(task);
    },
  },
  {
    method: 'POST', path: /^\/api\/v1\/agent\/tasks\/([^/]+)\/step$/,
    handle: async (ctx) => {
      const task = ownTask(ctx, ctx.params[0]);
      const { width, height } = checkStep(ctx.body);
      if (task.status !== 'running') return taskRecord(task);
      const perStep = ctx.store.config.step_credits;
      if (task.owner.credits.available < perStep) throw new HttpError(402, 'اعتبار کافی نیست.');
      if (task.steps_used >= task.max_steps) {
        end(task, { status: 'stopped', reason: 'max_steps' });
        return taskRecord(task);
      }
      const entry = task.plan.steps[task.next] ?? { status: 'done', summary: 'کار انجام شد.' };
      task.next += 1;
      task.steps_used += 1;
      task.owner.credits.available -= perStep;
      await sleep(entry.delay_ms ?? ctx.store.config.step_delay_ms);
      if (entry.action) {
        return {
          status: 'running', step: task.steps_used,
          action: place(entry.action, width, height), needs_confirm: entry.needs_confirm === true,
        };
      }
      const { delay_ms: _, ...final } = entry;
      end(task, final);
      return { ...final, ...taskRecord(task) };
    },
  },
  {
    method: 'POST', path: /^\/api\/v1\/agent\/tasks\/([^/]+)\/stop$/,
    handle: (ctx) => {
      const task = ownTask(ctx, ctx.params[0]);
      const reason = oneOf(text(object(ctx.body), 'reason'), 'reason', ['user', 'hotkey', 'error']);
      task.stop_reason = reason;
      if (task.status === 'running') end(task, { status: 'stopped', reason, ...task.plan.stop });
      return taskRecord(task);
    },
  },
];
