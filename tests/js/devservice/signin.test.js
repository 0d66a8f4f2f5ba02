import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { startStandIn } from './support.js';

let svc;
before(async () => { svc = await startStandIn(); });
after(() => svc.close());
beforeEach(() => svc.control.reset());

const newState = () => randomBytes(32).toString('hex');
const claim = (state) => fetch(`${svc.url}/api/v1/desktop/claim`, {
  method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ state }),
});

test('the browser page shows the code; the claim waits for the button, then gives the key once', async () => {
  const state = newState();
  const code = createHash('sha256').update(state).digest('hex').slice(0, 6).toUpperCase();
  const page = await fetch(`${svc.url}/connect/desktop?state=${state}`);
  assert.equal(page.status, 200);
  const html = await page.text();
  assert.match(html, new RegExp(`id="code">${code}<`));
  assert.match(html, /<button type="submit" id="connect">وصل کن<\/button>/);

  assert.equal((await claim(state)).status, 404);

  // What the button's form sends.
  const confirm = await fetch(`${svc.url}/connect/desktop`, {
    method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body: `state=${state}`,
  });
  assert.equal(confirm.status, 200);
  assert.match(await confirm.text(), /وصل شد/);

  const first = await claim(state);
  assert.equal(first.status, 200);
  const { key } = await first.json();
  assert.match(key, /^tk_live_[0-9a-f]{40}$/);
  assert.notEqual(key, svc.demoKey);
  assert.equal((await claim(state)).status, 404);

  const me = await fetch(`${svc.url}/api/v1/me`, { headers: { Authorization: `Bearer ${key}` } });
  assert.equal(me.status, 200);
  assert.equal((await me.json()).name, 'کاربر نمونه');
});

test('tests can confirm the newest waiting sign-in without knowing its state', async () => {
  const older = newState();
  const newer = newState();
  assert.equal((await claim(older)).status, 404);
  await new Promise((r) => setTimeout(r, 5));
  assert.equal((await claim(newer)).status, 404);
  const { state, key } = await svc.control.confirmSignin();
  assert.equal(state, newer);
  assert.deepEqual(await (await claim(newer)).json(), { key });
  assert.equal((await claim(older)).status, 404);
});

test('a malformed state is refused by the claim and the page', async () => {
  for (const state of ['abc', 'A'.repeat(64), 42, undefined]) {
    const res = await claim(state);
    assert.equal(res.status, 400, String(state));
    assert.equal(typeof (await res.json()).error, 'string');
  }
  assert.equal((await fetch(`${svc.url}/connect/desktop?state=<script>`)).status, 400);
});
