// api.js binds the request functions to the build's config.js, which only the build generates:
// here the shared modules are copied beside a config.js made from the template.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startStandIn } from '../devservice/support.js';

const SHARED = fileURLToPath(new URL('../../../ui/shared/', import.meta.url));
let svc;
let dir;

before(async () => {
  svc = await startStandIn();
  dir = await mkdtemp(join(tmpdir(), 'tarvin-shared-'));
  await cp(SHARED, dir, { recursive: true, filter: (src) => !src.includes('fonts') });
  const template = await readFile(join(SHARED, 'config.js.in'), 'utf8');
  await writeFile(join(dir, 'config.js'), template.replaceAll('@TARVIN_BASE_URL@', svc.url)
    .replaceAll('@TARVIN_VERSION@', '0.4.0').replaceAll('@TARVIN_NAME@', 'Tarvin'));
});
after(async () => {
  await svc.close();
  await rm(dir, { recursive: true, force: true });
});

test('the page-facing module talks to the configured base URL', async () => {
  const m = await import(pathToFileURL(join(dir, 'api.js')).href);
  assert.equal(m.API, svc.url);
  const key = () => svc.demoKey;
  assert.equal((await m.createMainApi({ getKey: key })('/api/v1/me')).name, 'کاربر نمونه');
  const task = await m.createTask(m.createRunnerApi({ getKey: key }), {
    goal: 'هدف', client: { os: 'windows', version: '0.4.0', width: 800, height: 600 },
  });
  assert.equal(task.status, 'running');
  await svc.control.config({ chat_piece_ms: 0 });
  const reply = await m.createChat({ getKey: key })({ model: 'tarvin-chat', messages: [{ role: 'user', content: 'سلام' }] });
  assert.match(reply, /^سلام!/);
  assert.ok(new m.ApiError(0, m.NO_ANSWER_MESSAGE) instanceof Error);
  assert.equal(typeof m.readChatStream, 'function');
});
