// Reads the JSON lines of all rounds and prints each tool's median per frame, and the
// ratio of each peer's median to ours (above 1: ours is faster).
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
  console.log(`\n${frame}: tarvin median ${ours.toFixed(2)} ms over ${byTool.get('tarvin').length} runs, ` +
    `JPEG ${bytes.get(`${frame} tarvin`)} bytes`);
  for (const [tool, ms] of byTool) {
    if (tool === 'tarvin') continue;
    const m = median(ms);
    slower ||= m < ours;
    console.log(`  ${tool.padEnd(10)} median ${m.toFixed(2).padStart(7)} ms  ` +
      `ratio ${(m / ours).toFixed(2)}x  (JPEG ${bytes.get(`${frame} ${tool}`)} bytes)`);
  }
}
if (slower) console.log('\nA peer was faster than ours on some frame.');
