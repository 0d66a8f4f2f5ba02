// Pictures "made" for a prompt: a landscape whose colours and shapes follow from the prompt, so
// each prompt and each picture of a job looks different, in the size of the asked aspect ratio.
import { createHash } from 'node:crypto';
import { encodePng } from './png.js';

const LONG_SIDE = 512;

export function pictureSize(aspect) {
  const m = /^(\d+):(\d+)$/.exec(aspect ?? '');
  const w = m ? Number(m[1]) : 1;
  const h = m ? Number(m[2]) : 1;
  if (!w || !h) return { width: LONG_SIDE, height: LONG_SIDE };
  return w >= h
    ? { width: LONG_SIDE, height: Math.max(1, Math.round((LONG_SIDE * h) / w)) }
    : { width: Math.max(1, Math.round((LONG_SIDE * w) / h)), height: LONG_SIDE };
}

function hsl(h, s, l) {
  const a = s * Math.min(l, 1 - l);
  const f = (n) => {
    const k = (n + h / 30) % 12;
    return Math.round(255 * (l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1))));
  };
  return [f(0), f(8), f(4)];
}

const mix = (a, b, t) => a.map((v, i) => Math.round(v + (b[i] - v) * t));

export function drawPicture(prompt, aspect, index = 0) {
  const { width, height } = pictureSize(aspect);
  const seed = createHash('sha256').update(`${prompt}\u0000${index}`).digest();
  const hue = (seed[0] * 360) / 256;
  const top = hsl(hue, 0.7, 0.75);
  const bottom = hsl((hue + 40) % 360, 0.6, 0.45);
  const sun = hsl((hue + 180) % 360, 0.9, 0.6);
  const hills = [0, 1, 2].map((i) => ({
    colour: hsl((hue + 90 + i * 25) % 360, 0.45, 0.3 + i * 0.08),
    base: 0.55 + i * 0.13 + (seed[1 + i] / 255) * 0.05,
    amp: 0.04 + (seed[4 + i] / 255) * 0.08,
    freq: 1 + (seed[7 + i] / 255) * 4,
    phase: (seed[10 + i] / 255) * Math.PI * 2,
  }));
  const sx = (0.2 + (seed[13] / 255) * 0.6) * width;
  const sy = (0.15 + (seed[14] / 255) * 0.25) * height;
  const sr = (0.06 + (seed[15] / 255) * 0.06) * Math.min(width, height);

  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    const sky = mix(top, bottom, y / height);
    for (let x = 0; x < width; x++) {
      let c = sky;
      if ((x - sx) ** 2 + (y - sy) ** 2 <= sr * sr) c = sun;
      for (const hill of hills) {
        const edge = (hill.base + hill.amp * Math.sin((x / width) * hill.freq * Math.PI * 2 + hill.phase)) * height;
        if (y >= edge) c = hill.colour;
      }
      rgb.set(c, (y * width + x) * 3);
    }
  }
  return encodePng(width, height, rgb);
}
