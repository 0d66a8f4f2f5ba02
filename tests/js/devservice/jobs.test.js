import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import sharp from 'sharp';
import { startStandIn, waitFor } from './support.js';

let svc;
before(async () => { svc = await startStandIn(); });
after(() => svc.close());
beforeEach(() => svc.control.reset());

function call(path, { method = 'GET', body, key = svc.demoKey } = {}) {
  return fetch(svc.url + path, {
    method,
    headers: { Authorization: `Bearer ${key}`, ...(body ? { 'Content-Type': 'application/json' } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
}
const json = async (path, options) => (await call(path, options)).json();
const credit = async () => (await json('/api/v1/me')).credits.available;

async function watch(id) {
  const seen = [];
  const job = await waitFor(async () => {
    const j = await json(`/api/v1/jobs/${id}`);
    if (seen.at(-1) !== j.status) seen.push(j.status);
    return ['done', 'failed'].includes(j.status) && j;
  }, { what: `job ${id}`, every: 10 });
  return { job, seen };
}

test('a picture job goes queued, running, done, with decodable PNGs of the asked ratio', async () => {
  await svc.control.config({ job_queued_ms: 300, job_running_ms: 300 });
  const before = await credit();
  const created = await json('/api/v1/images', { method: 'POST', body: { model: 'tarvin-image', prompt: '  یک گربه روی ماه ', n: 2, aspect_ratio: '9:16' } });
  assert.equal(created.status, 'queued');
  assert.equal(created.prompt, 'یک گربه روی ماه');
  assert.equal(await credit(), before - 8);
  const { job, seen } = await watch(created.id);
  assert.deepEqual(seen, ['queued', 'running', 'done']);
  assert.equal(job.assets.length, 2);
  const pictures = [];
  for (const { id } of job.assets) {
    const res = await call(`/api/v1/assets/${id}`);
    assert.equal(res.headers.get('content-type'), 'image/png');
    const bytes = Buffer.from(await res.arrayBuffer());
    const { data, info } = await sharp(bytes).raw().toBuffer({ resolveWithObject: true });
    assert.deepEqual([info.width, info.height, info.channels], [288, 512, 3]);
    pictures.push(data);
  }
  assert.ok(!pictures[0].equals(pictures[1]), 'the two pictures of a job differ');
  // Assets go to their owner only.
  const { key } = await svc.control.account();
  assert.equal((await call(`/api/v1/assets/${job.assets[0].id}`, { key })).status, 404);
  assert.equal((await call(`/api/v1/jobs/${job.id}`, { key })).status, 404);
});

test('a prompt that asks to fail ends failed with an error and the credit back', async () => {
  const before = await credit();
  const created = await json('/api/v1/videos', { method: 'POST', body: { model: 'tarvin-video', prompt: 'این باید خطا بدهد', duration: 5, aspect_ratio: '16:9' } });
  const { job } = await watch(created.id);
  assert.equal(job.status, 'failed');
  assert.equal(job.error, 'ساختن ویدیو ممکن نشد.');
  assert.deepEqual(job.assets, []);
  assert.equal(await credit(), before);
});

test('a video job serves a real WebM file; the gallery lists jobs newest first by kind', async () => {
  const video = await json('/api/v1/videos', { method: 'POST', body: { model: 'tarvin-video', prompt: 'موج', duration: 10, aspect_ratio: '9:16' } });
  const image = await json('/api/v1/images', { method: 'POST', body: { model: 'tarvin-image', prompt: 'کوه', n: 1 } });
  const { job } = await watch(video.id);
  const res = await call(`/api/v1/assets/${job.assets[0].id}`);
  assert.equal(res.headers.get('content-type'), 'video/webm');
  const bytes = Buffer.from(await res.arrayBuffer());
  assert.deepEqual([...bytes.subarray(0, 4)], [0x1a, 0x45, 0xdf, 0xa3]);
  assert.ok(bytes.includes(Buffer.from('webm')) && bytes.includes(Buffer.from('V_VP8')));

  assert.deepEqual((await json('/api/v1/jobs?limit=48')).data.map((j) => j.id), [image.id, video.id]);
  assert.deepEqual((await json('/api/v1/jobs?limit=48&type=video')).data.map((j) => j.id), [video.id]);
  assert.deepEqual((await json('/api/v1/jobs?limit=1')).data.map((j) => j.id), [image.id]);
});

// Large media for saving tests: the clip, then a Void element (ID 0xEC, eight-byte size)
// filling the file to the size asked.
test('a video can be padded to a size asked for', async () => {
  const plain = async () => {
    const video = await json('/api/v1/videos', { method: 'POST', body: { model: 'tarvin-video', prompt: 'موج', duration: 5, aspect_ratio: '1:1' } });
    const { job } = await watch(video.id);
    return Buffer.from(await (await call(`/api/v1/assets/${job.assets[0].id}`)).arrayBuffer());
  };
  const clip = await plain();
  await svc.control.config({ video_bytes: 100_000 });
  const padded = await plain();
  assert.equal(padded.length, 100_000);
  assert.ok(padded.subarray(0, clip.length).equals(clip));
  assert.equal(padded[clip.length], 0xec);
  assert.equal(padded[clip.length + 1], 0x01);
  assert.equal(Number(padded.readBigUInt64BE(clip.length + 1) & 0xffffffffffffffn), 100_000 - clip.length - 9);
});

test('job requests with bad fields or too little credit are refused', async () => {
  const cases = [
    ['/api/v1/images', { model: 'tarvin-image', prompt: '   ', n: 1 }, 400],
    ['/api/v1/images', { model: 'tarvin-image', prompt: 'x', n: 3 }, 400],
    ['/api/v1/images', { model: 'tarvin-image', prompt: 'x', n: '1' }, 400],
    ['/api/v1/images', { model: 'nope', prompt: 'x', n: 1 }, 400],
    ['/api/v1/images', { model: 'tarvin-image', prompt: 'x', n: 1, aspect_ratio: '5:1' }, 400],
    ['/api/v1/videos', { model: 'tarvin-video', prompt: 'x', duration: 7 }, 400],
    ['/api/v1/videos', { model: 'tarvin-video', prompt: 'x' }, 400],
  ];
  for (const [path, body, status] of cases) {
    const res = await call(path, { method: 'POST', body });
    assert.equal(res.status, status, JSON.stringify(body));
    assert.equal(typeof (await res.json()).error, 'string');
  }
  assert.equal((await call('/api/v1/jobs?limit=0')).status, 400);
  assert.equal((await call('/api/v1/jobs?type=audio')).status, 400);
  await svc.control.credit(3);
  const poor = await call('/api/v1/images', { method: 'POST', body: { model: 'tarvin-image', prompt: 'x', n: 1 } });
  assert.equal(poor.status, 402);
  assert.equal(await credit(), 3);
});
