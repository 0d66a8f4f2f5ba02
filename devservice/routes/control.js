// The loopback-only control endpoint that tests drive (the README lists every call).
import { HttpError } from '../http.js';
import { PLANS } from '../plans.js';
import { DEFAULT_CONFIG, DEMO_KEY } from '../state.js';
import { object } from '../validate.js';

function checkConfig(body) {
  for (const [name, value] of Object.entries(body)) {
    if (!(name in DEFAULT_CONFIG)) throw new HttpError(400, `config: unknown setting ${name}`);
    const wanted = typeof DEFAULT_CONFIG[name];
    const ok = name === 'price_units' ? value === null || typeof value === 'number' : typeof value === wanted;
    if (!ok) throw new HttpError(400, `config: ${name} must be ${wanted}`);
  }
  return body;
}

function checkPlan(body) {
  if (typeof body.name === 'string') {
    if (!PLANS[body.name]) throw new HttpError(400, `plan: unknown name ${body.name}`);
    return PLANS[body.name];
  }
  if (!Array.isArray(body.steps)) throw new HttpError(400, 'plan: steps must be a list');
  for (const step of body.steps) {
    if (!step || typeof step !== 'object') throw new HttpError(400, 'plan: each step must be an object');
    if (step.action === undefined && typeof step.status !== 'string') {
      throw new HttpError(400, 'plan: each step needs an action or a status');
    }
    if (step.action !== undefined && (!step.action || typeof step.action !== 'object')) {
      throw new HttpError(400, 'plan: an action must be an object');
    }
  }
  if (body.stop !== undefined && (!body.stop || typeof body.stop !== 'object')) {
    throw new HttpError(400, 'plan: stop must be an object');
  }
  return { steps: body.steps, stop: body.stop };
}

function accountFor(store, key) {
  const account = store.accountOf(key ?? DEMO_KEY);
  if (!account) throw new HttpError(404, 'no account with that key');
  return account;
}

const publicTask = ({ owner, plan, ...task }) => task;

export const controlRoutes = [
  {
    method: 'POST', path: '/__control/reset',
    handle: ({ store, faults, log }) => {
      store.reset();
      faults.clear();
      faults.release();
      log.clear();
      return { ok: true };
    },
  },
  { method: 'GET', path: '/__control/config', handle: ({ store }) => store.config },
  {
    method: 'POST', path: '/__control/config',
    handle: ({ store, body }) => Object.assign(store.config, checkConfig(object(body))),
  },
  {
    method: 'POST', path: '/__control/faults',
    handle: ({ faults, body }) => {
      const list = Array.isArray(body?.faults) ? body.faults : [body];
      return { ids: list.map((f) => faults.add(f)) };
    },
  },
  { method: 'GET', path: '/__control/faults', handle: ({ faults }) => ({ faults: faults.list }) },
  { method: 'DELETE', path: '/__control/faults', handle: ({ faults }) => { faults.clear(); return { ok: true }; } },
  { method: 'POST', path: '/__control/release', handle: ({ faults }) => ({ released: faults.release() }) },
  {
    method: 'POST', path: '/__control/plan',
    handle: ({ store, body }) => {
      store.plan = checkPlan(object(body));
      return { steps: store.plan.steps.length };
    },
  },
  { method: 'GET', path: '/__control/tasks', handle: ({ store }) => ({ tasks: [...store.tasks.values()].map(publicTask) }) },
  {
    method: 'POST', path: '/__control/signin',
    handle: ({ store, body }) => {
      const b = body === undefined ? {} : object(body);
      const state = typeof b.state === 'string' ? b.state : store.pendingSignin()?.state;
      if (!state) throw new HttpError(404, 'no sign-in is waiting');
      const { code, key } = store.confirmSignin(state, accountFor(store, b.key));
      return { state, code, key };
    },
  },
  {
    method: 'GET', path: '/__control/signins',
    handle: ({ store }) => ({
      signins: [...store.signins.values()].map(({ state, code, confirmed, claimed }) => ({ state, code, confirmed, claimed })),
    }),
  },
  {
    method: 'POST', path: '/__control/credit',
    handle: ({ store, body }) => {
      const b = object(body);
      if (typeof b.available !== 'number') throw new HttpError(400, 'credit: available must be a number');
      const account = accountFor(store, b.key);
      account.credits.available = b.available;
      return { available: account.credits.available };
    },
  },
  {
    method: 'POST', path: '/__control/accounts',
    handle: ({ store, body }) => {
      const b = body === undefined ? {} : object(body);
      if (b.available !== undefined && typeof b.available !== 'number') {
        throw new HttpError(400, 'accounts: available must be a number');
      }
      const { key, account } = store.addAccount({ name: b.name, available: b.available });
      return { key, account };
    },
  },
  {
    method: 'GET', path: '/__control/log',
    handle: ({ log, url }) => {
      const p = url.searchParams;
      return { entries: log.query({ path: p.get('path'), method: p.get('method'), since: Number(p.get('since') ?? 0) }) };
    },
  },
  { method: 'DELETE', path: '/__control/log', handle: ({ log }) => { log.clear(); return { ok: true }; } },
];
