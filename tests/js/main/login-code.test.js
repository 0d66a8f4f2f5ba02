import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { newState, confirmCode } from '../../../ui/main/js/login-code.js';

test('the state is 64 lower-case hex digits, new each time', () => {
  const a = newState();
  assert.match(a, /^[0-9a-f]{64}$/);
  assert.notEqual(newState(), a);
});

test('the code is the first six hex digits of SHA-256 of the state, upper-cased', async () => {
  const state = 'ab'.repeat(32);
  const want = createHash('sha256').update(state, 'utf8').digest('hex').slice(0, 6).toUpperCase();
  assert.equal(await confirmCode(state), want);
  assert.match(await confirmCode(newState()), /^[0-9A-F]{6}$/);
});

test('without hashing the code is empty', async (t) => {
  t.mock.method(crypto.subtle, 'digest', () => Promise.reject(new Error('not supported')));
  assert.equal(await confirmCode('ab'.repeat(32)), '');
});
