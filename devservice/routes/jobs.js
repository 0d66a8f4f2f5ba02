// Picture and video jobs: queued, then running, then done with assets (or failed), on timers
// whose lengths the control endpoint sets; and the assets themselves, for their owner only.
import { readFileSync } from 'node:fs';
import { HttpError, sendBytes } from '../http.js';
import { modelOf } from '../models.js';
import { drawPicture } from '../picture.js';
import { integer, object, oneOf, text } from '../validate.js';

const VIDEOS = {
  landscape: new URL('../media/landscape.webm', import.meta.url),
  portrait: new URL('../media/portrait.webm', import.meta.url),
  square: new URL('../media/square.webm', import.meta.url),
};
const videoCache = new Map();

function video(aspect, bytes) {
  const [w, h] = (aspect ?? '16:9').split(':').map(Number);
  const shape = !(w && h) || w > h ? 'landscape' : w < h ? 'portrait' : 'square';
  if (!videoCache.has(shape)) videoCache.set(shape, readFileSync(VIDEOS[shape]));
  const clip = videoCache.get(shape);
  return bytes > clip.length + VOID_HEAD ? padded(clip, bytes) : clip;
}

// A clip grown to `bytes` by a Void element after it (ID 0xEC, an eight-byte size), which
// players skip. Its content is a pattern whose period divides no power of two, so that pieces
// of the file saved out of order or twice change it. The last one made is kept.
const VOID_HEAD = 9;
let lastPadded = null;
function padded(clip, bytes) {
  if (lastPadded?.clip === clip && lastPadded.body.length === bytes) return lastPadded.body;
  const body = Buffer.allocUnsafe(bytes);
  clip.copy(body);
  body[clip.length] = 0xec;
  body[clip.length + 1] = 0x01; // the size takes the seven bytes after this one
  body[clip.length + 2] = 0;
  body.writeUIntBE(bytes - clip.length - VOID_HEAD, clip.length + 3, 6);
  const pattern = Buffer.alloc(4093);
  for (let i = 0; i < pattern.length; i++) pattern[i] = (i * 131 + 7) & 0xff;
  body.fill(pattern, clip.length + VOID_HEAD);
  lastPadded = { clip, body };
  return body;
}

// A prompt that asks for failure gets it, so clients can show a failed job.
const asksToFail = (prompt) => /fail|خطا/i.test(prompt);

function publicJob(job) {
  const out = {
    id: job.id, type: job.type, status: job.status, prompt: job.prompt, model: job.model,
    aspect_ratio: job.aspect_ratio ?? null, created_at: job.created_at,
    assets: job.assets.map((id) => ({ id })),
  };
  if (job.type === 'image') out.n = job.n;
  else out.duration = job.duration;
  if (job.error) out.error = job.error;
  return out;
}

function checkModel(kind, body) {
  const id = text(body, 'model');
  const model = modelOf(kind, id);
  if (!model) throw new HttpError(400, `مدل «${id}» شناخته نیست.`);
  return model;
}

function checkRatio(model, body) {
  const ratio = text(body, 'aspect_ratio', { optional: true });
  if (ratio !== undefined) oneOf(ratio, 'aspect_ratio', model.options.aspect_ratios);
  return ratio;
}

function createJob(ctx, kind) {
  const account = ctx.auth();
  const body = object(ctx.body);
  const model = checkModel(kind, body);
  const prompt = text(body, 'prompt', { nonEmpty: true, max: 4000 }).trim();
  const job = {
    id: ctx.store.nextId('job'), owner: account, type: kind, status: 'queued', prompt, model: model.id,
    created_at: new Date().toISOString(), assets: [], error: null,
  };
  if (kind === 'image') {
    job.n = integer(body, 'n');
    oneOf(job.n, 'n', [1, 2, 4]);
    job.aspect_ratio = checkRatio(model, body);
    job.cost = model.estimated_credits.per_image * job.n;
  } else {
    job.duration = integer(body, 'duration');
    oneOf(job.duration, 'duration', model.options.durations);
    job.aspect_ratio = checkRatio(model, body);
    job.cost = model.estimated_credits.per_second * job.duration;
  }
  if (account.credits.available < job.cost) throw new HttpError(402, 'اعتبار کافی نیست.');
  account.credits.available -= job.cost;
  ctx.store.jobs.set(job.id, job);
  schedule(ctx.store, job);
  return publicJob(job);
}

function schedule(store, job) {
  const { job_queued_ms: queued, job_running_ms: running } = store.config;
  store.later(queued, () => {
    job.status = 'running';
    store.later(running, () => finish(store, job));
  });
}

function finish(store, job) {
  if (asksToFail(job.prompt)) {
    job.status = 'failed';
    job.error = job.type === 'image' ? 'ساختن تصویر ممکن نشد.' : 'ساختن ویدیو ممکن نشد.';
    job.owner.credits.available += job.cost;
    return;
  }
  const count = job.type === 'image' ? job.n : 1;
  for (let index = 0; index < count; index++) {
    const id = store.nextId('ast');
    store.assets.set(id, { id, owner: job.owner, job, index });
    job.assets.push(id);
  }
  job.status = 'done';
}

function ownJob(ctx, id) {
  const account = ctx.auth();
  const job = ctx.store.jobs.get(id);
  if (!job || job.owner !== account) throw new HttpError(404, 'این کار پیدا نشد.');
  return job;
}

export const jobRoutes = [
  { method: 'POST', path: '/api/v1/images', handle: (ctx) => createJob(ctx, 'image') },
  { method: 'POST', path: '/api/v1/videos', handle: (ctx) => createJob(ctx, 'video') },
  {
    method: 'GET', path: '/api/v1/jobs',
    handle: (ctx) => {
      const account = ctx.auth();
      const params = ctx.url.searchParams;
      const limit = params.has('limit') ? Number(params.get('limit')) : 48;
      if (!Number.isInteger(limit) || limit < 1 || limit > 100) throw new HttpError(400, 'فیلد «limit» باید بین ۱ و ۱۰۰ باشد.');
      const type = params.get('type');
      if (type !== null) oneOf(type, 'type', ['image', 'video']);
      const data = [...ctx.store.jobs.values()]
        .filter((j) => j.owner === account && (type === null || j.type === type))
        .reverse().slice(0, limit).map(publicJob);
      return { data };
    },
  },
  { method: 'GET', path: /^\/api\/v1\/jobs\/([^/]+)$/, handle: (ctx) => publicJob(ownJob(ctx, ctx.params[0])) },
  {
    method: 'GET', path: /^\/api\/v1\/assets\/([^/]+)$/,
    handle: (ctx) => {
      const account = ctx.auth();
      const asset = ctx.store.assets.get(ctx.params[0]);
      if (!asset || asset.owner !== account) throw new HttpError(404, 'این فایل پیدا نشد.');
      const { job } = asset;
      if (job.type === 'image') {
        asset.bytes ??= drawPicture(job.prompt, job.aspect_ratio ?? '1:1', asset.index);
        sendBytes(ctx.req, ctx.res, 200, 'image/png', asset.bytes);
      } else {
        sendBytes(ctx.req, ctx.res, 200, 'video/webm', video(job.aspect_ratio, ctx.store.config.video_bytes));
      }
    },
  },
];
