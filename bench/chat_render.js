// Main-thread cost of drawing a long streamed chat reply, in headless Chromium.
//
//   node bench/chat_render.js [--runs N] [--pieces P] [--kib K]
//     N rounds (1 by default; a round takes minutes), a reply of K KiB (64) in P pieces (4 000);
//     a smaller reply keeps a round short on a busy machine.
//
// The real main page sends one message; its chat request is answered inside the page by a
// stream of P server-sent events that together carry a K KiB markdown reply, one event per
// task, as fast as the page takes them. The page runs twice per round, the same code both times:
//   per-piece  the reply is drawn again for every piece (requestAnimationFrame is made to run
//              its callback at once, so every mark draws);
//   per-frame  the page as shipped: at most one drawing per animation frame, the last always.
// Measured: the renderer's main-thread busy time (CDP Performance.TaskDuration) from the send
// to the end of the stream, and the wall time. Both runs must end with the same markup.
import { parseArgs } from 'node:util';
import { chromium } from 'playwright-core';
import { serveUi } from '../tests/support/serve-ui.js';
import { installFakeHost, openWithHost } from '../tests/support/fake-host.js';

const { values } = parseArgs({
  options: { runs: { type: 'string', default: '1' }, pieces: { type: 'string', default: '4000' },
    kib: { type: 'string', default: '64' } },
});
const RUNS = Math.max(1, Number(values.runs) || 1);
const PIECES = Math.max(1, Number(values.pieces) || 4000);
const REPLY_BYTES = Math.max(1, Number(values.kib) || 64) * 1024;
const KEY = `tk_live_${'0'.repeat(40)}`;

// A reply of the kinds the renderer meets: headings, paragraphs, lists, inline and block code.
function longReply() {
  const section = (i) => [
    `## بخش ${i}: نکته‌های کار با **تاروین**`,
    'این بند یک متن فارسی نسبتاً بلند است که چند جمله دارد، با کد درون‌خطی مثل `npm run build` و',
    'یک خط دوم که به همان بند می‌پیوندد؛ هر بخش چند فهرست و یک نمونه کد هم دارد.',
    '',
    '1. گام نخست: فایل را باز کن.',
    '2) گام دوم: تغییرها را ذخیره کن.',
    '۳. گام سوم: نتیجه را ببین.',
    '- نکته: <b>برچسب‌ها</b> به شکل متن نشان داده می‌شوند & نه بیشتر.',
    '',
    '```js',
    `const part${i} = items.filter((x) => x.size > ${i}).map((x) => x.name);`,
    'console.log(part, "done");',
    '```',
    '',
  ].join('\n');
  let text = '';
  for (let i = 1; Buffer.byteLength(text) < REPLY_BYTES; i++) text += section(i);
  return text;
}

// Exactly `count` pieces of nearly equal length, never splitting a character.
function cut(text, count) {
  const chars = [...text];
  return Array.from({ length: count }, (_, i) =>
    chars.slice(Math.floor((i * chars.length) / count), Math.floor(((i + 1) * chars.length) / count)).join(''));
}

// Runs in the page before its scripts: answers the few service calls of the main page, and
// streams the chat answer one event per task. With perPiece, animation frames run at once.
function pageDoubles({ pieces, perPiece }) {
  if (perPiece) {
    window.requestAnimationFrame = (fn) => {
      fn(performance.now());
      return null;
    };
  }
  const json = (value) => new Response(JSON.stringify(value), { headers: { 'Content-Type': 'application/json' } });
  const nextTask = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(0);
  });
  window.fetch = async (url) => {
    const path = new URL(url, location.href).pathname;
    if (path === '/api/v1/me') return json({ name: 'سنجش', credits: { available: 100 } });
    if (path === '/api/v1/models') {
      return json({ data: [{ id: 'bench', name: 'سنجش', recommended: true, default: true }] });
    }
    if (path !== '/api/v1/chat/completions') return json({});
    const encoder = new TextEncoder();
    let i = 0;
    const body = new ReadableStream({
      async pull(controller) {
        await nextTask();
        if (i === pieces.length) {
          controller.enqueue(encoder.encode('data: [DONE]\n\n'));
          controller.close();
          return;
        }
        const event = { choices: [{ delta: { content: pieces[i++] } }] };
        controller.enqueue(encoder.encode(`data: ${JSON.stringify(event)}\n\n`));
      },
    });
    return new Response(body, { headers: { 'Content-Type': 'text/event-stream' } });
  };
}

async function taskSeconds(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

async function measure(browser, ui, reply, pieces, perPiece) {
  const context = await browser.newContext({ viewport: { width: 1180, height: 780 } });
  const page = await context.newPage();
  await installFakeHost(page);
  await page.addInitScript(pageDoubles, { pieces, perPiece });
  await openWithHost(page, `${ui.url}/index.html`, { key: KEY });
  await page.waitForSelector('#chat-model option', { state: 'attached' });
  await page.fill('#input', 'یک پاسخ بلند بنویس');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const busyBefore = await taskSeconds(cdp);
  const started = Date.now();
  await page.press('#input', 'Enter');
  await page.waitForFunction(() => document.getElementById('send').title === 'فرستادن'
    && document.querySelector('.msg.assistant .msg-text')?.textContent.length > 0,
  null, { timeout: 600000, polling: 200 });
  const wall = (Date.now() - started) / 1000;
  const busy = (await taskSeconds(cdp)) - busyBefore;
  // The reply shown must be exactly the rendering of the whole text.
  const same = await page.evaluate(async (text) => {
    const { renderMarkdown } = await import('/js/markdown-view.js');
    const want = document.createElement('div');
    renderMarkdown(want, text);
    return want.innerHTML === document.querySelector('.msg.assistant .msg-text').innerHTML;
  }, reply);
  await context.close();
  return { busy, wall, same };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  const reply = longReply();
  const pieces = cut(reply, PIECES);
  const ui = await serveUi({ apiUrl: '' });
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    console.log(`reply: ${Buffer.byteLength(reply)} bytes in ${pieces.length} pieces; ${RUNS} round(s)`);
    const results = { 'per-piece': [], 'per-frame': [] };
    for (let round = 1; round <= RUNS; round++) {
      for (const [name, perPiece] of [['per-piece', true], ['per-frame', false]]) {
        const r = await measure(browser, ui, reply, pieces, perPiece);
        if (!r.same) throw new Error(`${name}: the reply shown differs from the whole reply drawn at once`);
        results[name].push(r);
        console.log(`round ${round} ${name.padEnd(9)} main thread ${r.busy.toFixed(3)} s, wall ${r.wall.toFixed(2)} s`);
      }
    }
    const slow = median(results['per-piece'].map((r) => r.busy));
    const fast = median(results['per-frame'].map((r) => r.busy));
    console.log(`median main-thread time: per-piece ${slow.toFixed(3)} s, per-frame ${fast.toFixed(3)} s`);
    console.log(`per-frame needs ${(slow / fast).toFixed(1)}x less main-thread time than per-piece`);
  } finally {
    await browser.close();
    await ui.close();
  }
}

await main();
