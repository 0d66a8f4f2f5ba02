// The conversation history at 10 000 conversations and 200 000 messages, in the real app, against
// the same work done by a linear scan over the old local-storage list (one JSON text) in the same
// run, in the same page. Run inside a desktop with the stand-in on its port:
//   ninja -C build-local tarvin history_seed
//   TARVIN_APP=$PWD/build-local/tarvin scripts/private-net.sh -- scripts/with-desktop.sh -- node bench/history.js [--runs 5]
//
// Measured, interleaved, medians:
//   start-up   the app's launch to the first painted main page (its list and open conversation),
//              with the full history and with an empty one. The account's answer is held until
//              the page is watched and then let go: the time held is left out.
//   search     one history_search through the bridge, against the same answer from the old list:
//              every title and the newest messages first until 50 hits, folded the same way, for
//              the same words.
//   open       a click on a conversation to its first screen painted, 2 000 messages against 20.
//   reads      the list's first page at start (history_list) against parsing the old list; the
//              2 000-message conversation's first read (history_open) against finding it in the
//              parsed list.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { parseArgs } from 'node:util';
import { APP } from '../tests/e2e/support/app.js';
import { startStandIn } from '../tests/e2e/support/standin.js';
import { enterWithKey, newProfile, openApp } from '../tests/e2e/support/session.js';
import { waitFor } from '../tests/e2e/support/wait.js';

const { values } = parseArgs({ options: { runs: { type: 'string', default: '5' } } });
const RUNS = Math.max(1, Number(values.runs) || 5);
const CONVS = 10000;
const MESSAGES = 200000;
const LONG = 1; // the 2 000-message conversation's place in the list
const SHORT = 2; // a 20-message one's

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Runs in the page: the conversations from..to of the list in the old local-storage shape, newest
// first, the same every time. Words come from a made-up Persian vocabulary with a few very common
// words and a long tail, so that searches meet both.
function generator() {
  const SYLLABLES = ['با', 'را', 'مان', 'گل', 'سر', 'دار', 'کو', 'نی', 'بر', 'شه', 'ده', 'تا', 'پو', 'زی', 'خو',
    'می', 'ست', 'ار', 'وند', 'گاه', 'یش', 'چه', 'فر', 'لب', 'نو', 'هم', 'ژا', 'قد', 'عا', 'کی'];
  const word = (n) => {
    let w = '';
    do {
      w += SYLLABLES[n % SYLLABLES.length];
      n = Math.floor(n / SYLLABLES.length);
    } while (n > 0);
    return w;
  };
  const VOCABULARY = Array.from({ length: 20000 }, (_, i) => word(i + 31));
  const messagesOf = (i, total, convs) => {
    if (i === 1) return 2000;
    if (i === 2) return 20;
    // The rest share what is left as evenly as whole numbers allow.
    const rest = total - 2020;
    const k = i < 1 ? i : i - 2;
    return Math.floor((rest * (k + 1)) / (convs - 2)) - Math.floor((rest * k) / (convs - 2));
  };
  const make = (from, to, total, convs) => {
    const out = [];
    for (let i = from; i < to; i++) {
      let seed = (i + 1) * 2654435761 % 4294967296;
      const rand = () => {
        seed = (seed * 1664525 + 1013904223) % 4294967296;
        return seed / 4294967296;
      };
      // Zipf-like: rank grows with the cube of a uniform draw.
      const text = (n) => Array.from({ length: n }, () => VOCABULARY[Math.floor(rand() ** 3 * VOCABULARY.length)]).join(' ');
      const count = messagesOf(i, total, convs);
      const messages = Array.from({ length: count }, (_, m) => (m % 2 === 0
        ? { role: 'user', content: `${text(4 + Math.floor(rand() * 10))}؟` }
        : { role: 'assistant', content: `${text(15 + Math.floor(rand() * 30))}.\n\n${text(5 + Math.floor(rand() * 10))}.` }));
      messages[count - 1].content += ` پایان گفتگوی ${i}`;
      out.push({ id: `bench-${i}`, title: `${text(3)} ${i}`, model: 'bench', messages });
    }
    return out;
  };
  make.vocabulary = VOCABULARY;
  return make;
}

// Runs in the page: the search text folded as the history folds it, for the scan.
function folder() {
  const table = { 'ي': 'ی', 'ى': 'ی', 'ك': 'ک', '\u200c': ' ' };
  return (s) => s.replace(/[\u064b-\u065f\u0670\u0640]/g, '')
    .replace(/[يىك\u200c]/g, (c) => table[c])
    .replace(/[۰-۹]/g, (d) => String(d.charCodeAt(0) - 0x6f0))
    .replace(/[٠-٩]/g, (d) => String(d.charCodeAt(0) - 0x660))
    .toLowerCase();
}

const PAGE_SETUP = `window.benchMake = (${generator})(); window.benchFold = (${folder})();`;

// The list goes into the profile's history file the way the first start imports it, through
// history_seed (built beside the app), in one transaction.
function seed(profile) {
  const file = join(profile.env.XDG_DATA_HOME, 'tarvin', 'history.db');
  const list = JSON.stringify(generator()(0, CONVS, MESSAGES, CONVS));
  const out = spawnSync(join(dirname(APP), 'bench', 'history_seed'), [file], { input: list, encoding: 'utf8', maxBuffer: 1 << 20 });
  if (out.status !== 0 || Number(out.stdout) !== CONVS) throw new Error(`history_seed: ${out.stderr || out.stdout || out.error}`);
}

// When the app's process began, from the kernel's clock of the boot (10 ms steps).
function startedAt(pid) {
  const btime = Number(/^btime (\d+)/m.exec(readFileSync('/proc/stat', 'utf8'))[1]);
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ');
  return btime * 1000 + (Number(fields[19]) * 1000) / 100;
}

// The page's clock at the second frame after `ready` (a function body) holds: the first frame
// painted with it.
const painted = (ready) => `const ready = () => { ${ready} };
  return new Promise((resolve) => {
    const look = () => (ready() ? requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.timeOrigin + performance.now()))) : requestAnimationFrame(look));
    look();
  });`;
const mainPainted = (full) => painted(`
  if (document.getElementById('app').hidden) return false;
  return ${full} ? document.querySelector('#conv-list .conv') && document.querySelector('#msgs .msg')
    : document.querySelector('#msgs #hello');`);

async function startUp(svc, profile, full) {
  await svc.control.fault({ path: '/api/v1/me', stall: true });
  const since = (await svc.control.log({})).at(-1)?.seq ?? 0;
  const app = await openApp({ env: profile.env, log: 'bench-history' });
  // The scans of the old list take longer than a script's usual limit.
  await app.driver.request('POST', `/session/${app.driver.session}/timeouts`, { script: 600000 });
  const asked = await waitFor(async () => (await svc.control.log({ path: '/api/v1/me', since }))[0],
    { timeout: 60000, what: 'the account to be asked' });
  await app.driver.run(`window.benchPainted = (async () => { ${mainPainted(full)} })(); return true;`);
  const released = Date.now();
  await svc.control.release();
  const painted = await app.driver.run(`return await Promise.race([window.benchPainted,
    new Promise((resolve) => setTimeout(() => resolve({ app: !document.getElementById('app').hidden, page: document.body.innerText.slice(0, 300) }), 25000))]);`);
  if (typeof painted !== 'number') throw new Error(`the main page was never painted: ${JSON.stringify(painted)}`);
  const toAsk = asked.time - startedAt(app.pid);
  return { app, ms: toAsk + (painted - released), toAsk, toPaint: painted - released };
}

// A click on the conversation's row to its first screen painted, the page's own clock.
async function openTime(app, i) {
  return app.driver.run(`const id = arguments[0];
    const last = 'پایان گفتگوی ' + id.slice(6);
    const start = performance.now();
    document.querySelector('#conv-list .conv[data-id="' + id + '"] .t').click();
    const end = await (async () => { ${painted(
    "const all = document.querySelectorAll('#msgs .msg-text'); return all.length > 0 && all[all.length - 1].textContent.includes(last);")} })();
    return end - performance.timeOrigin - start;`, `bench-${i}`);
}

// Words of the made-up vocabulary by rank (0 the most used: in about one message in five), and
// pairs of them.
const VOCABULARY = generator().vocabulary;
const RANKS = [2, 5, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 19000];
const PAIRS = [[5, 100], [20, 500], [50, 2000], [100, 10000]];

// A script in the page that may take minutes.
async function runLong(app, body, ...args) {
  const script = `const done = arguments[arguments.length - 1]; (async () => { ${body} })().then(done, (e) => done({ thrown: String(e) }));`;
  return app.driver.request('POST', `/session/${app.driver.session}/execute/async`, { script, args }, { timeout: 600000 });
}

async function pageWork(app, queries) {
  return runLong(app, `${PAGE_SETUP}
    const invoke = (c, a) => window.host.invoke(c, a);
    const timed = async (fn) => { const t = performance.now(); const v = await fn(); return [performance.now() - t, v]; };
    const old = JSON.stringify(window.benchMake(0, ${CONVS}, ${MESSAGES}, ${CONVS}));
    // The pages the app reads first: the list's and the conversation's.
    const [listMs] = await timed(() => invoke('history_list', { after: '', limit: 100 }));
    const [parseMs, parsed] = await timed(() => JSON.parse(old).map((c) => ({ id: c.id, title: c.title })));
    const [openMs] = await timed(() => invoke('history_open', { id: 'bench-${LONG}', before: '', from: '', limit: 40 }));
    // Every page, to check the history against the old list.
    const listed = [];
    for (let after = ''; after !== null;) {
      const page = await invoke('history_list', { after, limit: 1000 });
      listed.push(...page.convs);
      after = page.next;
    }
    const opened = [];
    for (let before = '', more = true; more;) {
      const page = await invoke('history_open', { id: 'bench-${LONG}', before, from: '', limit: 1000 });
      opened.unshift(...page.messages);
      before = page.messages[0]?.id;
      more = page.earlier;
    }
    const list = JSON.parse(old);
    const [findMs, found] = await timed(() => list.find((c) => c.id === 'bench-${LONG}').messages);
    const search = [];
    const scan = [];
    let hits = 0;
    for (const q of arguments[0]) {
      const [ms, answer] = await timed(() => invoke('history_search', { query: q }));
      search.push(ms);
      hits += answer.length;
      const words = window.benchFold(q).split(' ');
      // The history answers the titles that match, then the newest messages: every title is
      // looked at, messages newest first until the answer is full.
      const [scanMs] = await timed(() => {
        const match = (text) => words.every((w) => window.benchFold(text).includes(w));
        const out = list.filter((c) => match(c.title)).map((c) => c.id);
        for (const c of list) {
          for (let m = c.messages.length - 1; m >= 0 && out.length < 50; m--) if (match(c.messages[m].content)) out.push(c.messages[m]);
          if (out.length >= 50) break;
        }
        return out.slice(0, 50);
      });
      scan.push(scanMs);
    }
    return { listMs, parseMs, openMs, findMs, search, scan, hits, listed: listed.length, parsed: parsed.length,
      opened: opened.length, found: found.length, oldBytes: new Blob([old]).size };`, queries);
}

async function main() {
  const svc = await startStandIn();
  const empty = newProfile('bench-empty');
  const full = newProfile('bench-full');
  try {
    const seedStart = Date.now();
    seed(full);
    console.log(`seeded ${CONVS} conversations, ${MESSAGES} messages in ${((Date.now() - seedStart) / 1000).toFixed(0)} s`);
    for (const profile of [empty, full]) {
      const app = await openApp({ env: profile.env, log: 'bench-history' });
      await enterWithKey(app, svc.key);
      await app.close();
    }
    const queries = [...RANKS.map((r) => VOCABULARY[r]), ...PAIRS.map(([a, b]) => `${VOCABULARY[a]} ${VOCABULARY[b]}`)];

    const r = { emptyStart: [], fullStart: [], long: [], short: [], list: [], parse: [], open: [], find: [], search: [], scan: [] };
    for (let run = 0; run < RUNS; run++) {
      const e = await startUp(svc, empty, false);
      await e.app.close();
      const f = await startUp(svc, full, true);
      r.emptyStart.push(e.ms);
      r.fullStart.push(f.ms);
      // Each conversation opens for the first time in this run; the order changes every run.
      for (const i of run % 2 ? [SHORT, LONG] : [LONG, SHORT]) (i === LONG ? r.long : r.short).push(await openTime(f.app, i));
      const w = await pageWork(f.app, queries);
      if (w.listed !== CONVS || w.parsed !== CONVS || w.opened !== 2000 || w.found !== 2000) {
        throw new Error(`the history and the old list disagree: ${JSON.stringify(w)}`);
      }
      for (const k of ['list', 'parse', 'open', 'find']) r[k].push(w[`${k}Ms`]);
      r.search.push(...w.search);
      r.scan.push(...w.scan);
      console.log(`run ${run + 1}: start-up ${e.ms.toFixed(0)} / ${f.ms.toFixed(0)} ms (to the account's request ${e.toAsk.toFixed(0)} / ${f.toAsk.toFixed(0)}, `
        + `from its answer to the paint ${e.toPaint.toFixed(0)} / ${f.toPaint.toFixed(0)}), open ${r.long.at(-1).toFixed(0)} / ${r.short.at(-1).toFixed(0)} ms, `
        + `search ${median(w.search).toFixed(1)} ms (scan ${median(w.scan).toFixed(0)} ms, ${w.hits} hits), old list ${(w.oldBytes / 2 ** 20).toFixed(0)} MiB`);
      await f.app.close();
    }
    const m = Object.fromEntries(Object.entries(r).map(([k, xs]) => [k, median(xs)]));
    console.log(`${RUNS} runs, ${queries.length} searches a run; medians:`);
    console.log(`start-up to the first painted main page: empty ${m.emptyStart.toFixed(0)} ms, full ${m.fullStart.toFixed(0)} ms: ${(m.fullStart / m.emptyStart).toFixed(2)}x`);
    console.log(`search: ${m.search.toFixed(1)} ms; scan of the old list ${m.scan.toFixed(1)} ms: ${(m.search / m.scan).toFixed(3)}x`);
    console.log(`open to its first screen: 2 000 messages ${m.long.toFixed(0)} ms, 20 messages ${m.short.toFixed(0)} ms: ${(m.long / m.short).toFixed(2)}x`);
    console.log(`the list at start: history_list's first page ${m.list.toFixed(1)} ms; parsing the old list ${m.parse.toFixed(1)} ms: ${(m.list / m.parse).toFixed(3)}x`);
    console.log(`the 2 000 messages: history_open's first page ${m.open.toFixed(1)} ms; finding them in the parsed old list ${m.find.toFixed(2)} ms`);
  } finally {
    await svc.stop();
    empty.remove();
    full.remove();
  }
}

await main();
