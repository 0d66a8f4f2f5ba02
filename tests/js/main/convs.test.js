import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  newId, titleOf, keptConvs, chatHistory, recommendedModels,
} from '../../../ui/main/js/convs.js';

test('newId is the time in base 36 and up to five random base-36 characters', () => {
  const now = Date.UTC(2025, 0, 2, 3, 4, 5, 678);
  assert.equal(newId(now, 0.5), `${now.toString(36)}i`);
  assert.equal(newId(now, 0.123456789), now.toString(36) + (0.123456789).toString(36).slice(2, 7));
  assert.equal(newId(now, 0), now.toString(36));
  for (let i = 0; i < 200; i++) assert.match(newId(), /^[0-9a-z]{8,9}[0-9a-z]{0,5}$/);
  assert.notEqual(newId(), newId());
});

test('titles keep their first 60 UTF-16 units', () => {
  const long = 'س'.repeat(100);
  assert.equal(titleOf(long), 'س'.repeat(60));
  assert.equal(titleOf('کوتاه'), 'کوتاه');
  // An emoji takes two units: the 60th unit may be half of one.
  assert.equal(titleOf('😀'.repeat(40)).length, 60);
});

test('61 conversations keep the 60 most recent', () => {
  const convs = Array.from({ length: 61 }, (_, i) => ({ id: `c${i}`, messages: [] }));
  const kept = keptConvs(convs);
  assert.equal(kept.length, 60);
  assert.equal(kept[0].id, 'c0');
  assert.equal(kept[59].id, 'c59');
});

test('the history holds the last 24 chat messages, without tasks or the new reply', () => {
  const messages = [];
  for (let i = 0; i < 30; i++) {
    messages.push({ role: i % 2 ? 'assistant' : 'user', content: `m${i}` });
    if (i % 7 === 0) messages.push({ kind: 'task', tid: `t${i}`, goal: 'g', state: 'done', steps: [], summary: '' });
  }
  messages.push({ role: 'user', content: 'goal of a task' });
  messages.push({ kind: 'task', tid: 'last', goal: 'goal of a task', state: 'done', steps: [], summary: 's' });
  messages.push({ role: 'user', content: 'new' });
  const reply = { role: 'assistant', content: '' };
  messages.push(reply);
  const history = chatHistory(messages, reply);
  assert.equal(history.length, 24);
  assert.deepEqual(history.at(-1), { role: 'user', content: 'new' });
  assert.deepEqual(history.at(-2), { role: 'user', content: 'goal of a task' });
  assert.deepEqual(history[0], { role: 'user', content: 'm8' });
  for (const m of history) assert.deepEqual(Object.keys(m), ['role', 'content']);
});

test('a short conversation sends all its chat messages', () => {
  const reply = { role: 'assistant', content: '' };
  const history = chatHistory([{ role: 'user', content: 'a', extra: 1 }, reply], reply);
  assert.deepEqual(history, [{ role: 'user', content: 'a' }]);
});

test('replies without text never go back as empty assistant messages', () => {
  const reply = { role: 'assistant', content: '', streaming: true };
  const messages = [
    { role: 'user', content: 'q1' },
    { role: 'assistant', content: '' },
    { role: 'user', content: 'q2' },
    { role: 'assistant', content: '…', interrupted: true },
    { role: 'user', content: 'q3' },
    { role: 'assistant', content: 'نیمی از پاسخ', interrupted: true },
    { role: 'user', content: 'q4' },
    { role: 'assistant', content: '…' },
    { role: 'user', content: 'q5' },
    reply,
  ];
  assert.deepEqual(chatHistory(messages, reply), [
    { role: 'user', content: 'q1' },
    { role: 'user', content: 'q2' },
    { role: 'user', content: 'q3' },
    { role: 'assistant', content: 'نیمی از پاسخ' },
    { role: 'user', content: 'q4' },
    // A reply cancelled before its first piece reads "…" and is a reply of its own.
    { role: 'assistant', content: '…' },
    { role: 'user', content: 'q5' },
  ]);
});

test('model lists: recommended only, defaults first, then by Persian collation', () => {
  const data = [
    { id: 'z', name: 'پارس', recommended: true },
    { id: 'y', name: 'آوا', recommended: true },
    { id: 'x', name: 'بهار', recommended: true, default: true },
    { id: 'w', name: 'الف', recommended: true },
    { id: 'v', name: 'آ', recommended: false, default: true },
    { id: 'u', name: 'Alpha', recommended: true, default: true },
  ];
  assert.deepEqual(recommendedModels(data).map((m) => m.id), ['x', 'u', 'y', 'w', 'z']);
  assert.deepEqual(recommendedModels(undefined), []);
  assert.deepEqual(recommendedModels('nope'), []);
});
