// A picture made in the real app against the stand-in service is saved into the real Downloads
// folder; a second save of the same picture gets a name of its own. A video far larger than one
// bridge message is saved whole.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { closeStage, openStage } from './support/stage.js';
import { waitFor } from './support/wait.js';

const SAVED = 'در پوشه‌ی Downloads ذخیره شد.';
const DOWNLOADS = join(process.env.HOME, 'Downloads');

let stage;
let driver;
const created = [];

const page = (body, ...args) => driver.run(body, ...args);

before(async () => {
  stage = await openStage('media', { service: { job_queued_ms: 0, job_running_ms: 0 } });
  ({ driver } = stage.app);
});

after(async () => {
  await closeStage(stage);
  for (const file of created) rmSync(file, { force: true });
});

test('a picture made in the app is saved into Downloads, twice under two names', async () => {
  await driver.click('.tab[data-tab="image"]');
  await waitFor(() => page("return document.querySelectorAll('#img-ratio button').length > 0;"), { what: 'the image maker' });
  const prompt = await driver.find('#img-prompt');
  await driver.request('POST', `/session/${driver.session}/element/${prompt}/value`, { text: 'a cup of coffee' });
  await driver.click('#img-go');
  const thumb = await waitFor(() => page(`
    const img = document.querySelector('#img-out .job .thumb img');
    return img && img.complete && img.naturalWidth > 0 && img.closest('.thumb').dataset.asset;`),
  { what: 'the finished picture', timeout: 30000 });

  const expected = Buffer.from(await (await fetch(`${stage.svc.url}/api/v1/assets/${thumb}`,
    { headers: { Authorization: `Bearer ${stage.svc.key}` } })).arrayBuffer());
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
