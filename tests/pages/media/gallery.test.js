// The gallery and the viewer on the real main page against the stand-in service: the empty
// state, thumbnails filled only near view, the filter, one download per asset, and saving
// through the host double.
import { before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { isVisible, text, until, usePageStack } from '../main/harness.js';
import { SHOTS, assetBytes, callsOf, madeJob, openApp, setHost } from './support.js';

const EMPTY = 'هنوز چیزی نساخته‌ای. از «تصویر» یا «ویدیو» شروع کن.';

const ctx = usePageStack({ config: { job_queued_ms: 0, job_running_ms: 0 } });
let stack;
let page;
let control;
before(async () => ({ stack, page, control } = await ctx.ready));

beforeEach(() => page.setViewportSize({ width: 1180, height: 780 }));

const thumbs = '#gal .thumb';
const downloads = async () => (await control.log({ path: '/api/v1/assets/*' })).map((e) => e.path.split('/').pop());
const galleryAsks = async () => (await control.log({ path: '/api/v1/jobs' })).map((e) => e.query);

async function openGallery() {
  await openApp(stack, page);
  await page.click('.tab[data-tab="gallery"]');
}

async function shownThumbs(count) {
  await until(async () => (await page.locator(thumbs).count()) === count, { what: `${count} thumbnails` });
}

// The thumbnails within 200 px of the grid's visible area, and whether each is filled.
const nearView = () => page.locator('#gal').evaluate((grid) => {
  const g = grid.getBoundingClientRect();
  return [...grid.querySelectorAll('.thumb')].map((b) => {
    const r = b.getBoundingClientRect();
    return {
      id: b.dataset.asset,
      near: r.top <= g.bottom + 200 && r.bottom >= g.top - 200,
      hidden: r.top >= g.bottom || r.bottom <= g.top,
      filled: b.children.length > 0,
    };
  });
});

test('the gallery: empty state, thumbnails filled near view only, and the filter', async () => {
  // At this height the fourth row lies wholly below the visible area but within 200 px of it.
  await page.setViewportSize({ width: 1180, height: 700 });
  await madeJob(stack, 'image', { model: 'tarvin-image', prompt: 'این یکی fail می‌شود', n: 1 });
  await openGallery();
  await until(() => page.locator('#gal .empty p').count(), { what: 'the empty state' });
  assert.equal(await text(page, '#gal .empty p'), EMPTY, 'a failed job alone leaves the gallery empty');
  assert.equal(await page.locator('#gal .empty svg.i').count(), 1);
  await page.screenshot({ path: join(SHOTS, 'gallery-empty.png') });

  const made = [];
  for (let i = 0; i < 12; i++) {
    made.push(await madeJob(stack, 'image', { model: 'tarvin-image', prompt: `تصویر ${i}`, n: 4, aspect_ratio: '4:3' }));
  }
  made.push(await madeJob(stack, 'video', { model: 'tarvin-video', prompt: 'ویدیو <i>آرام</i>', duration: 5 }));
  await control.clearLog();
  await page.click('#gal-filter button[data-f=""]');
  await shownThumbs(49);
  assert.deepEqual(await galleryAsks(), ['?limit=48'], 'one ask, unfiltered');
  const order = await page.locator(thumbs).evaluateAll((bs) => bs.map((b) => [b.dataset.asset, b.dataset.type, b.title]));
  const expected = made.slice().reverse().flatMap((j) => j.assets.map((a) => [a.id, j.type, j.prompt]));
  assert.deepEqual(order, expected, 'newest job first, assets in order, the prompt as tooltip');

  await until(async () => (await nearView()).every((t) => !t.near || t.filled), { what: 'the near thumbnails' });
  const seen = await nearView();
  const near = seen.filter((t) => t.near).map((t) => t.id);
  assert.ok(near.length >= 8 && near.length < 30, `some but not all are near (${near.length})`);
  assert.ok(seen.some((t) => t.near && t.hidden), 'some near thumbnails are out of sight');
  assert.deepEqual(seen.filter((t) => !t.near && t.filled), [], 'far thumbnails stay empty');
  assert.deepEqual((await downloads()).sort(), near.slice().sort(), 'only near assets are downloaded');
  await page.screenshot({ path: join(SHOTS, 'gallery.png') });

  await page.locator('#gal').evaluate((g) => { g.scrollTop = g.scrollHeight; });
  const last = made[0].assets.at(-1).id;
  await until(async () => (await downloads()).includes(last), { what: 'the last asset when scrolled to' });
  await until(async () => (await nearView()).every((t) => !t.near || t.filled), { what: 'the bottom thumbnails' });

  await page.click('#gal-filter button[data-f="video"]');
  await shownThumbs(1);
  await until(() => page.locator(`${thumbs} video`).count(), { what: 'the video thumbnail' });
  assert.equal(await page.locator(`${thumbs} .play`).count(), 1);
  assert.deepEqual(await page.locator('#gal-filter button.on').evaluateAll((bs) => bs.map((b) => b.dataset.f)), ['video']);
  await page.click('#gal-filter button[data-f="image"]');
  await shownThumbs(48);
  assert.deepEqual([...new Set(await page.locator(thumbs).evaluateAll((bs) => bs.map((b) => b.dataset.type)))], ['image']);
  assert.deepEqual((await galleryAsks()).slice(-2), ['?limit=48&type=video', '?limit=48&type=image']);

  // The tab keeps its filter and loads again at every opening.
  await page.click('.tab[data-tab="chat"]');
  await page.click('.tab[data-tab="gallery"]');
  await until(async () => (await galleryAsks()).length === 4, { what: 'the reload' });
  assert.equal((await galleryAsks()).at(-1), '?limit=48&type=image');
});

test('one download per asset, a failed one tried again, and a failed gallery load', async () => {
  const a = await madeJob(stack, 'image', { model: 'tarvin-image', prompt: 'دو بار', n: 1 });
  const b = await madeJob(stack, 'image', { model: 'tarvin-image', prompt: 'شکسته', n: 1 });
  const shared = a.assets[0].id;
  const broken = b.assets[0].id;
  // The service lists the same asset under two jobs.
  const twice = [a, { ...a, id: 'job_copy', prompt: 'کپی' }, b, { ...b, status: 'running' }];
  await control.fault({ path: '/api/v1/jobs?limit=48', body: JSON.stringify({ data: twice }) });
  await control.fault({ path: `/api/v1/assets/${broken}`, status: 500 });
  await openGallery();
  await shownThumbs(3);
  await until(() => page.locator(`${thumbs}[data-asset="${shared}"] img`).count().then((n) => n === 2), { what: 'both thumbnails' });
  await until(async () => (await control.log({ path: `/api/v1/assets/${broken}` }))[0]?.status === 500, { what: 'the failure' });
  assert.deepEqual((await downloads()).sort(), [shared, broken].sort(), 'two thumbnails, one download');

  await page.click(`${thumbs}[data-asset="${shared}"] >> nth=1`);
  await until(() => isVisible(page, '#viewer'), { what: 'the viewer' });
  assert.equal((await downloads()).filter((d) => d === shared).length, 1, 'the viewer shares it too');
  await page.click('#viewer-close');

  assert.equal(await page.locator(`${thumbs}[data-asset="${broken}"]`).evaluate((t) => t.children.length), 0,
    'a failed download leaves the thumbnail empty');
  await page.click(`${thumbs}[data-asset="${broken}"]`);
  await until(() => isVisible(page, '#viewer'), { what: 'the viewer on the retried asset' });
  assert.equal((await downloads()).filter((d) => d === broken).length, 2, 'the failed asset is asked again');

  await page.click('#viewer-close');
  await control.fault({ path: '/api/v1/jobs?limit=48', status: 503, error: 'گالری در دسترس نیست.' });
  await page.click('#gal-filter button[data-f=""]');
  await until(() => page.locator('#gal .empty .err').count(), { what: 'the error' });
  assert.equal(await text(page, '#gal .empty .err'), 'گالری در دسترس نیست.');
});

test('the viewer opens, closes by button, backdrop and Escape, and saves through the host', async () => {
  const picture = await madeJob(stack, 'image', { model: 'tarvin-image', prompt: 'فنجان', n: 1, aspect_ratio: '16:9' });
  const film = await madeJob(stack, 'video', { model: 'tarvin-video', prompt: 'بخار', duration: 5 });
  const pic = picture.assets[0].id;
  const vid = film.assets[0].id;
  await openGallery();
  await shownThumbs(2);

  await page.click(`${thumbs}[data-asset="${pic}"]`);
  await until(() => isVisible(page, '#viewer'), { what: 'the viewer' });
  assert.equal(await page.locator('#viewer-media img').count(), 1);
  await until(() => page.locator('#viewer-media img').evaluate((i) => i.naturalWidth > 0), { what: 'the picture' });
  await page.screenshot({ path: join(SHOTS, 'viewer.png') });

  await page.click('#viewer-save');
  await until(async () => (await text(page, '#toast')) === 'در پوشه‌ی Downloads ذخیره شد.', { what: 'the saved toast' });
  const [saved] = await callsOf(page, 'save_download');
  assert.equal(saved.name, `tarvin-${pic.slice(0, 8)}.png`);
  assert.ok(Buffer.from(saved.data, 'base64').equals(await assetBytes(stack, pic)), 'the bytes of the asset');
  assert.match(saved.data, /^[A-Za-z0-9+/]+={0,2}$/);

  await setHost(page, { fail: { save_download: 'دیسک پر است' } });
  await page.click('#viewer-save');
  await until(async () => (await text(page, '#toast')) === 'ذخیره نشد: دیسک پر است', { what: 'the failure toast' });
  await setHost(page, { fail: {} });

  await page.keyboard.press('Escape');
  assert.equal(await isVisible(page, '#viewer'), false);
  assert.equal(await page.locator('#viewer-media *').count(), 0, 'the media is emptied');

  await page.click(`${thumbs}[data-asset="${vid}"]`);
  await until(() => isVisible(page, '#viewer'), { what: 'the video viewer' });
  const video = await page.locator('#viewer-media video').evaluate((v) => ({ controls: v.controls, autoplay: v.autoplay, inline: v.playsInline }));
  assert.deepEqual(video, { controls: true, autoplay: true, inline: true });
  await page.click('#viewer-save');
  await until(async () => (await callsOf(page, 'save_download')).length === 3, { what: 'the video saved' });
  const videoSave = (await callsOf(page, 'save_download'))[2];
  assert.equal(videoSave.name, `tarvin-${vid.slice(0, 8)}.webm`);
  assert.ok(Buffer.from(videoSave.data, 'base64').equals(await assetBytes(stack, vid)));

  await page.mouse.click(5, 5);
  assert.equal(await isVisible(page, '#viewer'), false, 'a click on the backdrop closes');
  await page.click(`${thumbs}[data-asset="${pic}"]`);
  await until(() => isVisible(page, '#viewer'), { what: 'the viewer again' });
  await page.click('#viewer-media img');
  assert.equal(await isVisible(page, '#viewer'), true, 'a click on the picture does not close');
  await page.click('#viewer-close');
  assert.equal(await isVisible(page, '#viewer'), false);
  assert.equal(await page.evaluate(() => document.getElementById('viewer-media').children.length), 0);
});

test('Escape closes the viewer before the settings sheet', async () => {
  const picture = await madeJob(stack, 'image', { model: 'tarvin-image', prompt: 'پشت برگه', n: 1 });
  await openGallery();
  await shownThumbs(1);
  await page.click('#settings-btn');
  await until(() => isVisible(page, '#settings'), { what: 'the sheet' });
  // The sheet covers the grid; the thumbnail is pressed from the page's own side.
  await page.locator(`${thumbs}[data-asset="${picture.assets[0].id}"]`).evaluate((t) => t.click());
  await until(() => isVisible(page, '#viewer'), { what: 'the viewer over the sheet' });
  await page.screenshot({ path: join(SHOTS, 'viewer-over-sheet.png') });

  await page.keyboard.press('Escape');
  assert.deepEqual([await isVisible(page, '#viewer'), await isVisible(page, '#settings')], [false, true]);
  await page.keyboard.press('Escape');
  assert.deepEqual([await isVisible(page, '#viewer'), await isVisible(page, '#settings')], [false, false]);
  await page.keyboard.press('Escape');
  assert.equal(await isVisible(page, '#app'), true, 'a third Escape changes nothing');
});
