// The same work through libvips (npm sharp): alpha dropped first, triangle ("linear")
// downscale to 1280 wide, JPEG quality 72, Base64.
//   node capture_pipeline_sharp.mjs DIR ITERATIONS THREADS
import { readFileSync } from 'node:fs';
import sharp from 'sharp';

const [dir, iterations, threads] = process.argv.slice(2);
sharp.cache(false);
sharp.concurrency(Number(threads));
const sizes = [[2880, 1800], [5120, 2880], [1920, 1080]];
const warmUp = 3;

for (const [w, h] of sizes) {
  const raw = readFileSync(`${dir}/${w}x${h}.rgba`);
  const outH = w > 1280 ? Math.max(1, Math.round((h * 1280) / w)) : h;
  const outW = Math.min(w, 1280);
  const ms = [];
  let bytes = 0;
  for (let i = 0; i < warmUp + Number(iterations); i++) {
    const t0 = process.hrtime.bigint();
    const jpeg = await sharp(raw, { raw: { width: w, height: h, channels: 4 } })
      .removeAlpha()
      .resize({ width: outW, height: outH, kernel: 'linear', fit: 'fill' })
      .jpeg({ quality: 72 })
      .toBuffer();
    const text = jpeg.toString('base64');
    const t1 = process.hrtime.bigint();
    if (i >= warmUp) ms.push(Number(t1 - t0) / 1e6);
    bytes = jpeg.length;
    if (!text) throw new Error("no Base64");
  }
  console.log(JSON.stringify({ tool: `sharp-${threads}t`, frame: `${w}x${h}`, jpeg_bytes: bytes, ms }));
}
