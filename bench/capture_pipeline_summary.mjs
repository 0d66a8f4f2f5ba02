// Reads the JSON lines of all rounds and prints, per frame: our median, its ratio to both floors,
// each peer's median and the ratio of it to ours (above 1: ours is faster), every tool's JPEG
// bytes, and the JPEG encodings of the scaled picture alone side by side.
import { readFileSync } from 'node:fs';

const lines = readFileSync(process.argv[2], 'utf8').split('\n').filter((l) => l.startsWith('{'));
const samples = new Map();  // frame -> tool -> [ms]
const bytes = new Map();
for (const line of lines) {
  const { tool, frame, ms, jpeg_bytes: size } = JSON.parse(line);
  if (!samples.has(frame)) samples.set(frame, new Map());
  const byTool = samples.get(frame);
  byTool.set(tool, [...(byTool.get(tool) ?? []), ...ms]);
  bytes.set(`${frame} ${tool}`, size);
}
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
let slower = false;
for (const [frame, byTool] of samples) {
  const ours = median(byTool.get('tarvin'));
  const floor = median(byTool.get('floor'));
  console.log(`\n${frame}: tarvin median ${ours.toFixed(2)} ms over ${byTool.get('tarvin').length} runs, ` +
    `JPEG ${bytes.get(`${frame} tarvin`)} bytes`);
  console.log(`  floor      median ${floor.toFixed(2).padStart(7)} ms  tarvin / floor ${(ours / floor).toFixed(2)}x` +
    `  (JPEG ${bytes.get(`${frame} floor`)} bytes, TurboJPEG's standard tables)`);
  const fitted = median(byTool.get('floor-fitted'));
  console.log(`  floor-fitted median ${fitted.toFixed(2).padStart(5)} ms  tarvin / floor-fitted ` +
    `${(ours / fitted).toFixed(2)}x  (JPEG ${bytes.get(`${frame} floor-fitted`)} bytes, ours on one thread)`);
  for (const [tool, ms] of byTool) {
    if (tool === 'tarvin' || tool.startsWith('floor') || tool.startsWith('jpeg-')) continue;
    const m = median(ms);
    slower ||= m < ours;
    console.log(`  ${tool.padEnd(10)} median ${m.toFixed(2).padStart(7)} ms  ` +
      `ratio ${(m / ours).toFixed(2)}x  (JPEG ${bytes.get(`${frame} ${tool}`)} bytes)`);
  }
  console.log('  JPEG of the scaled picture alone (libjpeg-turbo, quality 72; the peers\' DCT, ours the fast one):');
  for (const [tool, ms] of byTool) {
    if (!tool.startsWith('jpeg-')) continue;
    console.log(`    ${tool.slice(5).padEnd(16)} ${median(ms).toFixed(2).padStart(6)} ms  ${bytes.get(`${frame} ${tool}`)} bytes`);
  }
}
if (slower) console.log('\nA peer was faster than ours on some frame.');
