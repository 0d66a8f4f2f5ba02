// The run's phase through stops and dialogs: the first stop's reason holds, and a dialog gives
// back the phase it found unless a stop came while it was open.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createState, holdForDialog, stopFor } from '../../../ui/runner/agent/state.js';

test('a dialog gives back the phase it found, unless a stop came meanwhile', () => {
  const cases = [
    // [phase before, what happens while the dialog is open, phase after, stop reason]
    ['running', () => {}, 'running', null],
    ['paused', () => {}, 'paused', null],
    ['running', (S) => stopFor(S, 'user'), 'stopping', 'user'],
    ['paused', (S) => stopFor(S, 'hotkey'), 'stopping', 'hotkey'],
    ['stopping', () => {}, 'stopping', 'error'],
  ];
  for (const [before, during, after, reason] of cases) {
    const S = { ...createState(), phase: before, stopReason: before === 'stopping' ? 'error' : null };
    const release = holdForDialog(S);
    assert.equal(S.phase, before === 'stopping' ? 'stopping' : 'asking', `${before}: while open`);
    during(S);
    release();
    assert.deepEqual([S.phase, S.stopReason], [after, reason], `${before}: once answered`);
  }
});

test('the first stop\'s reason is the one the run ends for', () => {
  const S = { ...createState(), phase: 'running' };
  stopFor(S, 'hotkey');
  stopFor(S, 'user');
  assert.deepEqual([S.phase, S.stopReason], ['stopping', 'hotkey']);
});
