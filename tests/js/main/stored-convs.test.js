import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  PLACEHOLDER, convsAtEntry, readConvs, storedConvs, trimmedCopies, writeConvs,
} from '../../../ui/main/js/stored-convs.js';

const user = (content) => ({ role: 'user', content });
const reply = (content) => ({ role: 'assistant', content });
const conv = (id, messages, extra = {}) => ({ id, title: `t-${id}`, model: 'm', messages, ...extra });
const task = { kind: 'task', tid: 't1', goal: 'g', state: 'done', steps: ['a'], summary: 's' };

test('stored conversations of every damaged shape: bad entries go, the rest stays', async (t) => {
  const cases = [
    ['not a list', { id: 'a', messages: [] }, []],
    ['null', null, []],
    ['a text', 'convs', []],
    ['conversations that are not records', [null, 3, 'x', [], true], []],
    ['a conversation without messages or with messages that are not a list',
      [{ id: 'a' }, { id: 'b', messages: {} }, conv('c', [])], [conv('c', [])]],
    ['a conversation without a usable id', [{ id: 1, messages: [] }, { id: '', messages: [] }, conv('c', [])],
      [conv('c', [])]],
    ['a second conversation of the same id', [conv('a', [user('1')]), conv('a', [user('2')])],
      [conv('a', [user('1')])]],
    ['title and model that are not texts', [{ id: 'a', title: 5, model: null, messages: [] }],
      [{ id: 'a', title: '', model: '', messages: [] }]],
    ['messages that are null, texts, numbers or lists', [conv('a', [null, 'hi', 7, [], user('ok')])],
      [conv('a', [user('ok')])]],
    ['a message without role or kind, or of an unknown role', [conv('a', [{ content: 'x' },
      { role: 'system', content: 'x' }, user('ok')])], [conv('a', [user('ok')])]],
    ['a person\'s message whose content is not a text', [conv('a', [{ role: 'user', content: 5 },
      { role: 'user' }, user('ok')])], [conv('a', [user('ok')])]],
    ['a reply whose content is not a text or is empty reads as interrupted', [conv('a', [user('q'),
      { role: 'assistant', content: { t: 1 } }, user('q2'), reply('')])],
    [conv('a', [user('q'), { role: 'assistant', content: PLACEHOLDER, interrupted: true }, user('q2'),
      { role: 'assistant', content: PLACEHOLDER, interrupted: true }])]],
    ['a task entry with fields of the wrong type', [conv('a', [{ kind: 'task', tid: 9, goal: null,
      state: 3, steps: ['ok', null, 4], summary: [] }])],
    [conv('a', [{ kind: 'task', tid: '9', goal: '', state: '', steps: ['ok'], summary: '' }])]],
    ['a failed reply keeps its failure text, with or without text before it; a failure that is not a text goes',
      [conv('a', [user('q'), { role: 'assistant', content: '', error: 'اعتبار کافی نیست.' }, user('q2'),
        { role: 'assistant', content: 'نیمی', error: 'قطع شد' }, user('q3'), { role: 'assistant', content: 'r', error: 5 },
        user('q4'), { role: 'assistant', content: '', error: {} }])],
      [conv('a', [user('q'), { role: 'assistant', content: '', error: 'اعتبار کافی نیست.' }, user('q2'),
        { role: 'assistant', content: 'نیمی', error: 'قطع شد' }, user('q3'), reply('r'),
        user('q4'), { role: 'assistant', content: PLACEHOLDER, interrupted: true }])]],
    ['well-formed conversations come back as they were', [conv('a', [user('q'), reply('r'), task]),
      conv('b', [])], [conv('a', [user('q'), reply('r'), task]), conv('b', [])]],
  ];
  for (const [name, stored, want] of cases) {
    await t.test(name, () => assert.deepEqual(readConvs(stored), want));
  }
});

test('a reply is stored with a placeholder while it streams and reads back as interrupted', async (t) => {
  const cases = [
    ['before its first piece', '', PLACEHOLDER],
    ['with part of its text', 'نیمی از', 'نیمی از'],
  ];
  for (const [name, content, stored] of cases) {
    await t.test(name, () => {
      const live = { role: 'assistant', content, streaming: true };
      const memory = [conv('a', [user('q'), live]), conv('b', [user('x'), reply('y')])];
      const copy = storedConvs(memory);
      assert.deepEqual(copy[0].messages[1], { role: 'assistant', content: stored, interrupted: true });
      assert.equal(copy[1], memory[1], 'a conversation without a live reply is stored as it is');
      assert.equal(live.streaming, true, 'memory is left alone');
      assert.equal(live.content, content);
      // The app closed before the reply's end: the next start reads what was stored.
      const read = readConvs(JSON.parse(JSON.stringify(copy)));
      assert.deepEqual(read[0].messages[1], { role: 'assistant', content: stored, interrupted: true });
    });
  }
  assert.deepEqual(readConvs([conv('a', [{ role: 'assistant', content: 'x', streaming: true }])])[0].messages,
    [{ role: 'assistant', content: 'x' }], 'a stored streaming mark is never read back as live');
});

test('what memory holds wins over storage at a later entry', async (t) => {
  const live = { role: 'assistant', content: 'در حال نوشتن', streaming: true };
  const running = { ...task, state: 'run' };
  const memory = [conv('a', [user('q'), live]), conv('b', [user('g'), running])];
  const stored = () => JSON.parse(JSON.stringify(storedConvs([conv('a', [user('q'),
    { role: 'assistant', content: '', streaming: true }]), conv('old', [])])));
  await t.test('the first entry of a run reads storage', () => {
    assert.deepEqual(convsAtEntry(null, stored).map((c) => c.id), ['a', 'old']);
  });
  await t.test('a later entry keeps the very objects a reply and a task still write into', () => {
    const convs = convsAtEntry(memory, stored);
    assert.equal(convs, memory);
    assert.equal(convs[0].messages[1], live);
    assert.equal(convs[1].messages[1], running);
  });
  await t.test('conversations deleted in memory do not come back from storage', () => {
    assert.deepEqual(convsAtEntry([], stored), []);
  });
});

// A storage that takes values up to `limit` characters of JSON text, and counts the writes.
function quota(limit) {
  const writes = [];
  const write = (value) => {
    const text = JSON.stringify(value);
    writes.push(text.length);
    if (text.length > limit) return false;
    writes.kept = JSON.parse(text);
    return true;
  };
  return { writes, write };
}

test('a full storage gets the oldest conversations trimmed before it gives up', async (t) => {
  const long = (id) => conv(id, Array.from({ length: 10 }, (_, i) => user(`${id}-${i}-${'x'.repeat(80)}`)));
  const convs = ['n', 'b', 'c', 'd', 'e', 'f', 'g', 'o'].map(long);
  const whole = JSON.stringify(convs).length;
  const newest = JSON.stringify([convs[0]]).length;
  const cases = [
    ['everything fits', whole, (kept) => assert.deepEqual(kept, convs)],
    ['the oldest conversation keeps its last two messages', whole - 500, (kept) => {
      assert.deepEqual(kept.slice(0, 7), convs.slice(0, 7));
      assert.deepEqual(kept[7].messages, convs[7].messages.slice(-2));
    }],
    ['older conversations are left out, the newest stays whole', newest + 400, (kept) => {
      assert.deepEqual(kept[0], convs[0]);
      assert.ok(kept.length < convs.length);
      assert.deepEqual(kept.map((c) => c.id), convs.slice(0, kept.length).map((c) => c.id));
    }],
  ];
  for (const [name, limit, check] of cases) {
    await t.test(name, () => {
      const storage = quota(limit);
      assert.equal(writeConvs(convs, storage.write), true);
      check(storage.writes.kept);
    });
  }
  await t.test('nothing fits: false, after a few tries only', () => {
    const storage = quota(newest - 1);
    assert.equal(writeConvs(convs, storage.write), false);
    assert.ok(storage.writes.length <= 1 + 2 * Math.ceil(Math.log2(convs.length)) + 2, `${storage.writes.length} writes`);
  });
  await t.test('each copy is smaller than the one before', () => {
    const sizes = [whole, ...[...trimmedCopies(convs)].map((c) => JSON.stringify(c).length)];
    for (let i = 1; i < sizes.length; i++) assert.ok(sizes[i] < sizes[i - 1], `copy ${i}: ${sizes}`);
    assert.deepEqual([...trimmedCopies([convs[0]])], [], 'one conversation is not trimmed');
  });
});
