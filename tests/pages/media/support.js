// What the media page tests share beside the main page harness: opening the signed-in app,
// stopping the page's clock (the harness's), the host double's calls and direct calls to the stand-in.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { OUTPUT, until } from '../main/harness.js';
import { hostCalls, openWithHost } from '../../support/fake-host.js';

export const SHOTS = join(OUTPUT, 'media');
await mkdir(SHOTS, { recursive: true });

// Opens the page signed in and waits until entry has ended: the hello chips are built only
// after the model lists, the computer check and the update check.
export async function openApp(stack, page, settings = {}, options = {}) {
  await openWithHost(page, `${stack.ui.url}/index.html`, { key: stack.service.key, ...settings }, options);
  await until(async () => (await page.locator('#hello-chips .chip').count()) > 0, { what: 'the entry' });
}

export { stopTime } from '../main/harness.js';

export const callsOf = async (page, command) =>
  (await hostCalls(page)).filter((c) => c.command === command).map((c) => c.args);

// Changes the host double's settings in the running page; later calls see them.
export const setHost = (page, change) => page.evaluate((c) => {
  const name = 'fake-host:settings';
  const settings = JSON.parse(sessionStorage.getItem(name) ?? '{}');
  sessionStorage.setItem(name, JSON.stringify({ ...settings, ...c }));
}, change);

// A call to the stand-in with the demo key, as the page would make it.
export async function service(stack, path, { method = 'GET', body } = {}) {
  const res = await fetch(stack.service.url + path, {
    method,
    headers: { Authorization: `Bearer ${stack.service.key}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${await res.text()}`);
  return res;
}

// Makes a job at the stand-in and waits until it has ended there.
export async function madeJob(stack, kind, body) {
  const job = await (await service(stack, `/api/v1/${kind === 'image' ? 'images' : 'videos'}`,
    { method: 'POST', body })).json();
  return until(async () => {
    const now = await (await service(stack, `/api/v1/jobs/${job.id}`)).json();
    return now.status === 'done' || now.status === 'failed' ? now : null;
  }, { what: `job ${job.id} to end` });
}

export const assetBytes = async (stack, id) =>
  Buffer.from(await (await service(stack, `/api/v1/assets/${id}`)).arrayBuffer());
