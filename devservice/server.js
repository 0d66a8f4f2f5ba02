// The local stand-in for the Tarvin service: every endpoint the app calls, the browser pages,
// and a loopback control endpoint for tests (see README.md).
//
//   const svc = await startService({ port: 0, config: { job_queued_ms: 0 } });
//   svc.url; svc.port; svc.demoKey; svc.store; await svc.close();
import { createServer } from 'node:http';
import { setTimeout as sleep } from 'node:timers/promises';
import { Faults } from './faults.js';
import {
  HttpError, corsHeaders, decodeBody, isLoopback, readBody, sendBytes, sendJson,
} from './http.js';
import { RequestLog } from './log.js';
import { accountRoutes } from './routes/account.js';
import { agentRoutes } from './routes/agent.js';
import { chatRoutes } from './routes/chat.js';
import { controlRoutes } from './routes/control.js';
import { jobRoutes } from './routes/jobs.js';
import { modelRoutes } from './routes/models.js';
import { siteRoutes } from './routes/site.js';
import { DEMO_KEY, Store } from './state.js';

const SERVICE_ROUTES = [...accountRoutes, ...modelRoutes, ...chatRoutes, ...jobRoutes, ...agentRoutes, ...siteRoutes];

function findRoute(routes, method, pathname) {
  let pathKnown = false;
  for (const route of routes) {
    const match = typeof route.path === 'string'
      ? (route.path === pathname ? [] : null)
      : route.path.exec(pathname)?.slice(1);
    if (!match) continue;
    pathKnown = true;
    if (route.method === method) return { route, params: match.map((p) => decodeURIComponent(p)) };
  }
  if (pathKnown) throw new HttpError(405, 'این روش برای این نشانی پذیرفته نیست.');
  throw new HttpError(404, 'پیدا نشد.');
}

function authOf(store, req) {
  return () => {
    const m = /^Bearer (\S+)$/.exec(req.headers.authorization ?? '');
    const account = m && store.accountOf(m[1]);
    if (!account) throw new HttpError(401, 'کلید حساب معتبر نیست؛ دوباره وارد شو.');
    return account;
  };
}

// An answer that a fault asks for in place of the real one; true when it answered.
async function applyFault(fault, faults, req, res) {
  if (fault.delay_ms) await sleep(fault.delay_ms);
  if (fault.close) {
    req.socket.destroy();
    return true;
  }
  if (fault.stall && !(await faults.stall(req.socket))) return true;
  if (fault.status === undefined && fault.body === undefined) return false;
  const status = fault.status ?? 200;
  if (fault.body !== undefined) {
    sendBytes(req, res, status, fault.content_type ?? 'text/html; charset=utf-8', Buffer.from(fault.body));
  } else {
    sendJson(req, res, status, fault.error === undefined ? {} : { error: fault.error });
  }
  return true;
}

async function route(ctx, routes) {
  const { route: found, params } = findRoute(routes, ctx.req.method, ctx.url.pathname);
  const value = await found.handle({ ...ctx, params });
  if (!ctx.res.headersSent && !ctx.res.destroyed) sendJson(ctx.req, ctx.res, 200, value);
}

export async function startService({ port = 0, host = '127.0.0.1', config = {} } = {}) {
  const store = new Store(config);
  const faults = new Faults();
  const log = new RequestLog();

  async function handle(req, res) {
    const url = new URL(req.url, 'http://stand-in');
    if (req.method === 'OPTIONS') {
      res.writeHead(204, corsHeaders(req)).end();
      return;
    }
    const bytes = await readBody(req);
    const body = decodeBody(req, bytes);
    const ctx = { req, res, url, body, store, faults, log, auth: authOf(store, req) };
    if (url.pathname.startsWith('/__control/')) {
      if (!isLoopback(req.socket.remoteAddress)) throw new HttpError(403, 'control is for loopback only');
      await route(ctx, controlRoutes);
      return;
    }
    const entry = log.add({ method: req.method, url, headers: req.headers, body, size: bytes.length });
    res.on('close', () => { entry.status = res.headersSent ? res.statusCode : 0; });
    const fault = faults.take(req.method, url);
    if (fault) {
      entry.fault = fault.id;
      if (await applyFault(fault, faults, req, res)) return;
    }
    await route({ ...ctx, fault }, SERVICE_ROUTES);
  }

  const server = createServer((req, res) => {
    handle(req, res).catch((e) => {
      if (!(e instanceof HttpError)) console.error('devservice:', e);
      if (res.headersSent || res.destroyed) {
        res.destroy();
        return;
      }
      const status = e instanceof HttpError ? e.status : 500;
      sendJson(req, res, status, { error: e instanceof HttpError ? e.message : 'خطای درونی سرویس آزمایشی.' });
    });
  });
  server.on('clientError', (_e, socket) => socket.destroy());
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const actual = server.address().port;
  return {
    url: `http://${host}:${actual}`,
    port: actual,
    demoKey: DEMO_KEY,
    store,
    faults,
    log,
    close: () => new Promise((resolve) => {
      store.clearTimers();
      server.closeAllConnections();
      server.close(() => resolve());
    }),
  };
}
