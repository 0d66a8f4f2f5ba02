// The picture and video makers on the real main page against the stand-in service: the options
// a model offers, the cost, making a job and watching it on the page's own clock.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { isVisible, text, until, usePageStack } from '../main/harness.js';
import { SHOTS, openApp, stopTime } from './support.js';

const ctx = usePageStack({
  config: { job_queued_ms: 0, job_running_ms: 0 },
  async setUp({ page }) {
    await page.clock.install();
    // Every job ask is noted with the page's own time when it goes out.
    await page.addInitScript(() => {
      const real = window.fetch;
      window.__asks = [];
      window.fetch = function fetch(input, init) {
        const url = String(input?.url ?? input);
        if (url.includes('/api/v1/jobs/')) window.__asks.push({ url, t: Date.now() });
        return real.call(this, input, init);
      };
    });
  },
});
let stack;
let page;
let control;
before(async () => ({ stack, page, control } = await ctx.ready));

const asks = () => page.evaluate(() => window.__asks);
const card = (pane) => `#${pane}-out .job`;
const ratios = (kind) => page.locator(`#${kind}-ratio button`).evaluateAll(
  (bs) => bs.map((b) => `${b.dataset.r}${b.classList.contains('on') ? '*' : ''} ${b.textContent}`));
const durations = () => page.locator('#vid-dur option').evaluateAll(
  (os) => os.map((o) => `${o.value}${o.selected ? '*' : ''} ${o.textContent}`));
const posted = async (path) => (await control.log({ path, method: 'POST' })).map((e) => e.body);

async function openMaker(kind) {
  await openApp(stack, page);
  await stopTime(page);
  await page.click(`.tab[data-tab="${kind}"]`);
}

// Moves the page's time by `ms` and waits until the next ask has repainted the card; by then
// the next wait of the watch has begun. The card's head is marked first: a repainted card has
// a new head without the mark.
async function nextAsk(ms, selector) {
  await page.evaluate((sel) => {
    const cardEl = document.querySelector(sel);
    cardEl.querySelector('.job-head').dataset.old = '1';
    window.__repainted = new Promise((resolve) => {
      new MutationObserver((_, observer) => {
        if (cardEl.querySelector('.job-head[data-old]')) return;
        observer.disconnect();
        resolve();
      }).observe(cardEl, { childList: true });
    });
  }, selector);
  await page.clock.runFor(ms);
  await Promise.race([
    page.evaluate(() => window.__repainted),
    new Promise((_, reject) => { setTimeout(() => reject(new Error('timed out waiting for the card')), 10000).unref(); }),
  ]);
}

test('a picture job goes from queued through running to done and shows its thumbnails', async () => {
  await openMaker('image');
  await page.fill('#img-prompt', '  پوستر <b>قهوه</b>  ');
  await page.selectOption('#img-n', '2');
  await page.click('#img-ratio button[data-r="16:9"]');
  await control.fault({ path: '/api/v1/images', method: 'POST', delay_ms: 400 });
  await page.click('#img-go');
  assert.equal(await page.locator('#img-go').isDisabled(), true, 'disabled while the job is created');
  await until(() => page.locator(card('img')).count(), { what: 'the job card' });
  assert.equal(await page.locator('#img-go').isDisabled(), false);
  assert.deepEqual(await posted('/api/v1/images'),
    [{ model: 'tarvin-image', prompt: 'پوستر <b>قهوه</b>', n: 2, aspect_ratio: '16:9' }]);
  assert.equal(await page.evaluate(() => localStorage.getItem('m-image')), '"tarvin-image"');
  assert.equal(await page.inputValue('#img-prompt'), '  پوستر <b>قهوه</b>  ', 'the prompt stays');
  assert.equal(await text(page, `${card('img')} .job-state`), 'در صف');
  assert.equal(await page.locator(`${card('img')} .job-state .spin`).count(), 1);
  assert.equal(await text(page, `${card('img')} .job-prompt`), 'پوستر <b>قهوه</b>', 'the prompt is text');
  const id = await page.locator(card('img')).getAttribute('data-job');

  // First ask: the service says running; second: it fails and is passed over; third: done.
  await control.fault({ path: `/api/v1/jobs/${id}`, method: 'GET',
    body: JSON.stringify({ id, type: 'image', status: 'running', prompt: 'پوستر <b>قهوه</b>', assets: [] }) });
  await control.fault({ path: `/api/v1/jobs/${id}`, method: 'GET', status: 500 });
  await nextAsk(2500, card('img'));
  assert.equal(await text(page, `${card('img')} .job-state`), 'در حال ساخت');
  assert.equal(await page.locator(`${card('img')} .job-state .spin`).count(), 1);

  await page.clock.runFor(2500);
  await until(async () => (await asks()).length === 2, { what: 'the failing ask' });
  await until(async () => (await control.log({ path: `/api/v1/jobs/${id}` })).at(-1)?.status === 500,
    { what: 'the failure answered' });
  assert.equal(await text(page, `${card('img')} .job-state`), 'در حال ساخت', 'a failed ask changes nothing');

  const mes = (await control.log({ path: '/api/v1/me' })).length;
  await until(async () => {
    await page.clock.runFor(500);
    return (await asks()).length === 3;
  }, { what: 'the ask after the failed one' });
  await until(() => page.locator(`${card('img')} .thumb img`).count().then((n) => n === 2), { what: 'two pictures' });
  assert.equal(await text(page, `${card('img')} .job-state`), 'آماده');
  assert.equal(await page.locator(`${card('img')} .spin`).count(), 0);
  const srcs = await page.locator(`${card('img')} .thumb img`).evaluateAll((is) => is.map((i) => i.src));
  assert.ok(srcs.every((s) => s.startsWith('blob:')), 'pictures come from local URLs');
  const types = await page.locator(`${card('img')} .thumb`).evaluateAll((bs) => bs.map((b) => b.dataset.type));
  assert.deepEqual(types, ['image', 'image']);
  await until(async () => (await control.log({ path: '/api/v1/me' })).length > mes, { what: 'the account refreshed' });
  await until(() => page.locator(`${card('img')} .thumb img`).evaluateAll((is) => is.every((i) => i.naturalWidth > 0)),
    { what: 'the pictures decoded' });
  await page.screenshot({ path: join(SHOTS, 'image-done.png') });
});

test('the watch asks every 2.5 s ten times, then every 5 s, and ends after 400 asks', async () => {
  await openMaker('image');
  await page.fill('#img-prompt', 'صف بی‌پایان');
  await page.click('#img-go');
  await until(() => page.locator(card('img')).count(), { what: 'the job card' });
  const id = await page.locator(card('img')).getAttribute('data-job');
  // The service keeps answering a status the page does not know.
  await control.fault({ path: `/api/v1/jobs/${id}`, method: 'GET', times: null,
    body: JSON.stringify({ id, type: 'image', status: 'waiting', prompt: 'صف بی‌پایان' }) });

  for (let i = 0; i < 400; i++) await nextAsk(i < 10 ? 2500 : 5000, card('img'));
  assert.equal(await text(page, `${card('img')} .job-state`), 'waiting', 'an unknown status shows itself');
  assert.equal(await page.locator(`${card('img')} .spin`).count(), 0);

  const times = (await asks()).map((a) => a.t);
  const gaps = times.slice(1).map((t, i) => t - times[i]);
  assert.deepEqual(gaps.slice(0, 9), Array(9).fill(2500));
  assert.deepEqual([...new Set(gaps.slice(9))], [5000]);
  await page.clock.runFor(60000);
  assert.equal((await asks()).length, 400, 'no ask after the 400th');
  assert.equal(await text(page, `${card('img')} .job-state`), 'waiting', 'the card keeps its last state');
});

test('failed jobs show their error, or only their label; a video shows as a video', async () => {
  await openMaker('video');
  await page.fill('#vid-prompt', 'ویدیویی که fail می‌شود');
  await page.click('#vid-go');
  await until(() => page.locator(card('vid')).count(), { what: 'the job card' });
  await nextAsk(2500, card('vid'));
  assert.equal(await text(page, `${card('vid')} .job-state`), 'ساخته نشد');
  assert.equal(await page.locator(`${card('vid')} .job-state.bad`).count(), 1);
  assert.equal(await text(page, `${card('vid')} .job-err`), 'ساختن ویدیو ممکن نشد.');

  await page.fill('#vid-prompt', 'بخار روی فنجان');
  await page.click('#vid-go');
  await until(() => page.locator(card('vid')).count().then((n) => n === 2), { what: 'the second card' });
  const second = `${card('vid')}:first-child`;
  const id = await page.locator(second).getAttribute('data-job');
  await control.fault({ path: `/api/v1/jobs/${id}`, method: 'GET',
    body: JSON.stringify({ id, type: 'video', status: 'failed', prompt: 'بخار روی فنجان' }) });
  await nextAsk(2500, second);
  assert.equal(await text(page, `${second} .job-state`), 'ساخته نشد');
  assert.equal(await page.locator(`${second} .job-err`).count(), 0);

  await page.fill('#vid-prompt', 'بخار روی فنجان، دوباره');
  await page.click('#vid-go');
  await until(() => page.locator(card('vid')).count().then((n) => n === 3), { what: 'the third card' });
  await nextAsk(2500, second);
  await until(() => page.locator(`${second} .thumb video`).count(), { what: 'the video thumbnail' });
  const video = await page.locator(`${second} .thumb video`).evaluate((v) => ({
    muted: v.muted, inline: v.playsInline, preload: v.preload, src: v.src.slice(0, 5), autoplay: v.autoplay,
  }));
  assert.deepEqual(video, { muted: true, inline: true, preload: 'metadata', src: 'blob:', autoplay: false });
  assert.equal(await page.locator(`${second} .thumb .play svg.i`).count(), 1);
  assert.deepEqual((await posted('/api/v1/videos')).at(-1),
    { model: 'tarvin-video', prompt: 'بخار روی فنجان، دوباره', duration: 5, aspect_ratio: '16:9' });
  await page.screenshot({ path: join(SHOTS, 'video-jobs.png') });
});

test('model options: defaults without options, six of eight ratios, and what a model change keeps', async () => {
  const EIGHT = ['1:1', '16:9', '9:16', '4:3', '3:4', '3:2', '2:3', '21:9'];
  const image = [
    { id: 'plain', name: 'ساده', recommended: true, default: true },
    { id: 'wide', name: 'پهن', recommended: true, options: { aspect_ratios: EIGHT }, estimated_credits: { per_image: 3 } },
  ];
  const video = [
    { id: 'plain-v', name: 'الف ساده', recommended: true, default: true },
    { id: 'two', name: 'ب دو', recommended: true,
      options: { aspect_ratios: ['9:16', '1:1'], durations: [8, 12] }, estimated_credits: { per_second: 2 } },
    { id: 'odd', name: 'پ عجیب', recommended: true,
      options: { durations: [0, 'long'] }, estimated_credits: { per_second: 2 } },
  ];
  await control.fault({ path: '/api/v1/models?type=image', body: JSON.stringify({ data: image }) });
  await control.fault({ path: '/api/v1/models?type=video', body: JSON.stringify({ data: video }) });
  await openMaker('image');

  assert.deepEqual(await ratios('img'), ['1:1* ۱:۱', '16:9 ۱۶:۹', '9:16 ۹:۱۶', '4:3 ۴:۳', '3:4 ۳:۴']);
  assert.equal(await text(page, '#img-cost'), '', 'no cost without estimated credits');
  await page.click('#img-ratio button[data-r="16:9"]');
  assert.deepEqual((await ratios('img')).filter((r) => r.includes('*')), ['16:9* ۱۶:۹']);
  assert.equal(await text(page, '#img-cost'), '', 'a ratio does not change the cost');

  await page.selectOption('#img-model', 'wide');
  assert.deepEqual(await ratios('img'),
    ['1:1 ۱:۱', '16:9* ۱۶:۹', '9:16 ۹:۱۶', '4:3 ۴:۳', '3:4 ۳:۴', '3:2 ۳:۲'], 'six of eight, 16:9 kept');
  assert.equal(await text(page, '#img-cost'), 'حدود ۳ اعتبار');
  await page.selectOption('#img-n', '4');
  assert.equal(await text(page, '#img-cost'), 'حدود ۱۲ اعتبار');
  await page.click('#img-ratio button[data-r="3:2"]');
  await page.selectOption('#img-model', 'plain');
  assert.deepEqual((await ratios('img')).filter((r) => r.includes('*')), ['1:1* ۱:۱'], 'the first when not offered');

  await page.click('.tab[data-tab="video"]');
  assert.deepEqual(await ratios('vid'), ['16:9* ۱۶:۹', '9:16 ۹:۱۶', '1:1 ۱:۱']);
  assert.deepEqual(await durations(), ['5* ۵ ثانیه', '8 ۸ ثانیه', '10 ۱۰ ثانیه']);
  await page.click('#vid-ratio button[data-r="9:16"]');
  await page.selectOption('#vid-dur', '8');
  await page.selectOption('#vid-model', 'two');
  assert.deepEqual(await ratios('vid'), ['9:16* ۹:۱۶', '1:1 ۱:۱']);
  assert.deepEqual(await durations(), ['8* ۸ ثانیه', '12 ۱۲ ثانیه']);
  assert.equal(await text(page, '#vid-cost'), 'حدود ۱۶ اعتبار');
  await page.selectOption('#vid-dur', '12');
  assert.equal(await text(page, '#vid-cost'), 'حدود ۲۴ اعتبار');
  await page.selectOption('#vid-model', 'plain-v');
  assert.deepEqual(await durations(), ['5* ۵ ثانیه', '8 ۸ ثانیه', '10 ۱۰ ثانیه'], 'the first when not offered');

  // Durations that are all zero or not numbers: an empty list, costed and asked as 5 seconds.
  await page.selectOption('#vid-model', 'odd');
  assert.deepEqual(await durations(), []);
  assert.equal(await text(page, '#vid-cost'), 'حدود ۱۰ اعتبار');

  await page.fill('#vid-prompt', '   ');
  await page.click('#vid-go');
  assert.equal(await text(page, '#toast'), 'بنویس چه ویدیویی بسازم.');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'vid-prompt');
  assert.deepEqual(await posted('/api/v1/videos'), [], 'nothing is sent for an empty prompt');

  await page.fill('#vid-prompt', 'موج دریا');
  await page.click('#vid-go');
  await until(async () => (await text(page, '#toast')) === 'مدل «odd» شناخته نیست.', { what: 'the refusal' });
  assert.deepEqual(await posted('/api/v1/videos'),
    [{ model: 'odd', prompt: 'موج دریا', duration: 5, aspect_ratio: '9:16' }], 'the ratio stayed through the changes');
  assert.equal(await page.locator('#vid-go').isDisabled(), false);
  assert.equal(await page.locator(card('vid')).count(), 0);
  assert.equal(await isVisible(page, '#toast'), true);
  await page.screenshot({ path: join(SHOTS, 'video-maker.png') });
});
