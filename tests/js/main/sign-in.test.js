import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  CLAIM_EVERY_MS, KEY_NOT_KEPT, LOGIN_WAIT_MS, TIMED_OUT, signInFlow,
} from '../../../ui/main/js/sign-in.js';

const notYet = () => Object.assign(new Error('ورود هنوز در مرورگر تأیید نشده است.'), { status: 404 });
const KEY = `tk_live_${'a'.repeat(40)}`;

// One sign-in against scripted answers, on a clock that moves only when the flow sleeps.
// `claims` answers the claims in turn (a function throws or answers); `during` runs at each step
// named in it, with the flow, so that a case can cancel at that moment.
async function run({ claims = [], open = () => {}, keep = () => {}, during = {} } = {}) {
  let clock = 0;
  const seen = [];
  let flow;
  const at = async (step) => { await during[step]?.(flow); };
  let claimed = 0;
  flow = signInFlow({
    openBrowser: async (state) => { seen.push(['open', state]); await at('open'); return open(); },
    claim: async (state) => {
      const answer = claims[claimed] ?? (() => { throw notYet(); });
      claimed += 1;
      seen.push(['claim', state, clock]);
      await at(`claim${claimed}`);
      return answer();
    },
    keepKey: async (key) => { seen.push(['keep', key]); return keep(); },
    useKey: async (key) => { seen.push(['use', key]); },
    showError: (text) => seen.push(['error', text]),
    showIdle: () => seen.push(['idle']),
    tell: (text) => seen.push(['toast', text]),
    sleep: async (ms) => { clock += ms; await at(`sleep@${clock}`); },
    now: () => clock,
  });
  await flow.start('s');
  return { seen, claimed, clock };
}

const claimsOf = (seen) => seen.filter(([what]) => what === 'claim').length;

test('sign-in paths: the wait ends once, and never claims again after the key came', async (t) => {
  const console = globalThis.console.error;
  globalThis.console.error = () => {};
  t.after(() => { globalThis.console.error = console; });
  const cases = [
    ['the key on the third claim is kept and used; no claim follows', {
      claims: [() => { throw notYet(); }, () => { throw notYet(); }, () => ({ key: KEY })],
    }, (r) => {
      assert.deepEqual(r.seen.filter(([w]) => w !== 'claim'), [['open', 's'], ['keep', KEY], ['use', KEY]]);
      assert.deepEqual(r.seen.filter(([w]) => w === 'claim').map(([, , at]) => at),
        [CLAIM_EVERY_MS, 2 * CLAIM_EVERY_MS, 3 * CLAIM_EVERY_MS]);
    }],
    ['the secret store refuses the key: signed in for this run, told once, no claim follows', {
      claims: [() => ({ key: KEY })],
      keep: () => { throw new Error('The name org.freedesktop.secrets was not provided'); },
    }, (r) => {
      assert.deepEqual(r.seen, [['open', 's'], ['claim', 's', CLAIM_EVERY_MS], ['keep', KEY], ['use', KEY],
        ['toast', KEY_NOT_KEPT]]);
    }],
    ['cancel pressed while the browser is being opened: no claim at all', {
      during: { open: (flow) => flow.cancel() },
    }, (r) => {
      assert.deepEqual(r.seen, [['open', 's'], ['idle']]);
    }],
    ['cancel while the browser fails to open: no error over the cancel', {
      open: () => { throw new Error('no handler'); },
      during: { open: (flow) => flow.cancel() },
    }, (r) => assert.deepEqual(r.seen, [['open', 's'], ['idle']])],
    ['the browser does not open: its error and the sign-in page', {
      open: () => { throw 'هیچ مرورگری نیست'; },
    }, (r) => assert.deepEqual(r.seen, [['open', 's'], ['error', 'مرورگر باز نشد: هیچ مرورگری نیست'], ['idle']])],
    ['cancel between two claims: the wait ends at its next wake-up', {
      during: { [`sleep@${2 * CLAIM_EVERY_MS}`]: (flow) => flow.cancel() },
    }, (r) => assert.equal(claimsOf(r.seen), 1)],
    ['a claim already sent when cancelled is still answered', {
      claims: [() => ({ key: KEY })],
      during: { claim1: (flow) => flow.cancel() },
    }, (r) => assert.deepEqual(r.seen.slice(-3), [['idle'], ['keep', KEY], ['use', KEY]])],
    ['other failures are shown and the wait goes on', {
      claims: [() => { throw Object.assign(new Error('اتصال به تاروین برقرار نشد؛ اینترنت را بررسی کن.'), { status: 0 }); },
        () => ({}), () => ({ key: KEY })],
    }, (r) => {
      assert.deepEqual(r.seen.filter(([w]) => w === 'error'), [['error', 'اتصال به تاروین برقرار نشد؛ اینترنت را بررسی کن.']]);
      assert.equal(claimsOf(r.seen), 3);
      assert.deepEqual(r.seen.at(-1), ['use', KEY]);
    }],
    ['the ten minutes pass: the sign-in page and the time-out line', {}, (r) => {
      assert.deepEqual(r.seen.slice(-2), [['idle'], ['error', TIMED_OUT]]);
      assert.equal(claimsOf(r.seen), LOGIN_WAIT_MS / CLAIM_EVERY_MS);
    }],
  ];
  for (const [name, script, check] of cases) {
    await t.test(name, async () => check(await run(script)));
  }
});
