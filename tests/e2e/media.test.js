// A picture made in the real app against the stand-in service is saved into the real Downloads
// folder; a second save of the same picture gets a name of its own.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { Driver } from './support/webdriver.js';
import { APP, appPids, mainWindow } from './support/app.js';
import { waitFor } from './support/wait.js';

const PORT = Number(process.env.TARVIN_LOCAL_PORT ?? 47613);
const SERVICE = `http://127.0.0.1:${PORT}`;
const SAVED = 'در پوشهی Downloads ذخیره شد.';
const DOWNLOADS = join(process.env.HOME, 'Downloads');

let service;
let key;
let driver;
const created = [];

// The stand-in on the port the app was built for; its second line gives the demo key.
async function startService() {
  const child = spawn(process.execPath, ['devservice/main.js', '--port', String(PORT)], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const lines = createInterface({ input: child.stdout });
  const demoKey = await new Promise((resolve, reject) => {
    lines.on('line', (line) => {
      const found = line.match(/^demo key: (\S+)$/);
      if (found) resolve(found[1]);
    });
    child.on('exit', (code) => reject(new Error(`the stand-in ended (${code}): ${stderr}`)));
  });
  return { child, demoKey };
}

async function control(path, body) {
  const res = await fetch(`${SERVICE}/__control/${path}`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body ?? {}),
  });
  assert.equal(res.ok, true, `control ${path}`);
}

// This desktop's copies of the app only: other desktops on the machine may run their own.
function ownAppPids() {
  return appPids().filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(`DISPLAY=${process.env.DISPLAY}`);
    } catch {
      return false;
    }
  });
}

const page = (body, ...args) => driver.run(body, ...args);
const shown = (id) => page('return !document.getElementById(arguments[0]).hidden;', id);

before(async () => {
  ({ child: service, demoKey: key } = await startService());
  await control('reset');
  await control('config', { job_queued_ms: 0, job_running_ms: 0 });
  driver = await Driver.start();
  await driver.open(APP);
  await mainWindow();
});

after(async () => {
  await driver?.stop();
  await waitFor(() => ownAppPids().length === 0, { what: 'the app to end', timeout: 10000 }).catch(() => {
    for (const pid of ownAppPids()) process.kill(pid, 'SIGTERM');
  });
  if (service) {
    const ended = new Promise((resolve) => service.once('exit', resolve));
    service.kill('SIGTERM');
    await ended;
  }
  for (const file of created) rmSync(file, { force: true });
});

test('a picture made in the app is saved into Downloads, twice under two names', async () => {
  // Signed in the way a finished browser sign-in leaves the app: the key in the store, then a start.
  assert.deepEqual(await driver.invoke('key_set', { key }), { value: null });
  await driver.request('POST', `/session/${driver.session}/url`, { url: await driver.url() });
  await waitFor(() => shown('app'), { what: 'the app', timeout: 20000 });

  await driver.click('.tab[data-tab="image"]');
  await waitFor(() => page("return document.querySelectorAll('#img-ratio button').length > 0;"), { what: 'the image maker' });
  const prompt = await driver.find('#img-prompt');
  await driver.request('POST', `/session/${driver.session}/element/${prompt}/value`, { text: 'a cup of coffee' });
  await driver.click('#img-go');
  const thumb = await waitFor(() => page(`
    const img = document.querySelector('#img-out .job .thumb img');
    return img && img.complete && img.naturalWidth > 0 && img.closest('.thumb').dataset.asset;`),
  { what: 'the finished picture', timeout: 30000 });

  const expected = Buffer.from(await (await fetch(`${SERVICE}/api/v1/assets/${thumb}`,
    { headers: { Authorization: `Bearer ${key}` } })).arrayBuffer());
  const first = join(DOWNLOADS, `tarvin-${thumb.slice(0, 8)}.png`);
  const second = join(DOWNLOADS, `tarvin-${thumb.slice(0, 8)} (2).png`);
  assert.equal(existsSync(first) || existsSync(second), false, 'no earlier files of that name');
  created.push(first, second);

  await driver.click('#img-out .job .thumb');
  await waitFor(() => page("return !document.getElementById('viewer').hidden && !!document.querySelector('#viewer-media img');"),
    { what: 'the viewer' });
  for (const file of [first, second]) {
    await page("document.getElementById('toast').textContent = '';");
    await driver.click('#viewer-save');
    await waitFor(() => page("return document.getElementById('toast').textContent;").then((t) => t === SAVED),
      { what: 'the saved notice' });
    assert.ok(existsSync(file), `${file} exists`);
    assert.ok(readFileSync(file).equals(expected), `${file} holds the picture's bytes`);
  }
});
