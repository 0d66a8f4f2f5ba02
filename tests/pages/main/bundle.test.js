// The main page as the app serves it: its scripts joined by scripts/bundle-pages.mjs, under the
// app's security policy. A reply's code language and the formula library come from the chunks
// beside the bundle, when first needed; the licences of the bundled packages are served too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { newAppPage, openStack, until } from './harness.js';
import { openWithHost } from '../../support/fake-host.js';

const ROOT = fileURLToPath(new URL('../../../', import.meta.url));
const REPLY = 'کد:\n\n```python\ndef f():\n    return 1\n```\n\nو فرمول $\\sqrt{x}$.';

let stack;
let page;
let folder;
const requests = [];

// Bundled for the stand-in's address, as the build bundles for the configured one.
async function bundleFor(serviceUrl) {
  folder = await mkdtemp(join(tmpdir(), 'tarvin-bundle-'));
  const template = await readFile(join(ROOT, 'ui/shared/config.js.in'), 'utf8');
  const config = join(folder, 'config.js');
  await writeFile(config, template.replaceAll('@TARVIN_BASE_URL@', serviceUrl)
    .replaceAll('@TARVIN_VERSION@', '0.4.0').replaceAll('@TARVIN_NAME@', 'Tarvin'));
  const out = join(folder, 'pages');
  await promisify(execFile)(process.execPath, [join(ROOT, 'scripts/bundle-pages.mjs'), out, config]);
  return out;
}

before(async () => {
  ({ stack } = await openStack({ page: false, policy: true, bundle: bundleFor }));
  page = await newAppPage(stack.browser);
  await page.addInitScript(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective));
  });
  page.on('request', (r) => requests.push(new URL(r.url()).pathname));
});

after(async () => {
  await stack?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
});

test('the bundled page draws a reply with code and a formula from chunks fetched when needed', async () => {
  await openWithHost(page, `${stack.ui.url}/index.html`, { key: stack.service.key });
  await until(() => page.locator('#chat-model option').count(), { what: 'the app' });
  const LAZY = [/\/katex-[^/]+\.js$/, /\/python-[^/]+\.js$/, /\/core-[^/]+\.js$/];
  assert.deepEqual(requests.filter((p) => LAZY.some((r) => r.test(p))), [], 'nothing fetched before a reply needs it');

  await openWithHost(page, `${stack.ui.url}/index.html`, { key: stack.service.key }, { storage: { convs: [{
    id: 'c1', title: 'کد', model: 'tarvin-chat',
    messages: [{ role: 'user', content: 'کد' }, { role: 'assistant', content: REPLY }],
  }] } });
  const reply = page.locator('.msg.assistant .msg-text');
  await until(async () => (await reply.locator('.hljs-keyword').allTextContents()).join() === 'def,return'
    && (await reply.locator('.katex .katex-html').count()) === 1, { what: 'the highlighted code and the formula' });

  // openWithHost opens /shared/config.js as a plain document of the origin to write storage.
  const scripts = requests.filter((p) => p.endsWith('.js') && p !== '/shared/config.js');
  assert.ok(scripts.every((p) => p === '/js/main.js' || p.startsWith('/js/chunks/')), scripts.join(' '));
  for (const wanted of LAZY) {
    assert.ok(scripts.some((p) => wanted.test(p)), `${wanted} was fetched`);
  }
  assert.ok(!scripts.some((p) => /\/(javascript|rust)-/.test(p)), 'languages not in the reply stay unfetched');
  assert.deepEqual(page.errors, []);
  assert.deepEqual(await page.evaluate(() => window.__violations), [], 'nothing the security policy refuses');

  const licences = await (await page.request.get(`${stack.ui.url}/licenses.txt`)).text();
  for (const name of ['markdown-it', 'dompurify', 'highlight.js', 'katex']) {
    assert.match(licences, new RegExp(`^${name} \\d+\\.\\d+\\.\\d+$`, 'm'));
  }
});
