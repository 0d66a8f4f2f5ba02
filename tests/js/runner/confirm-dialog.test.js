// The confirmation dialog's own logic: when its yes takes input, and which part of the capture
// it shows around the action's point.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { YES_DELAY_MS, yesGate } from '../../../ui/runner/agent/yes-gate.js';
import { ZOOM, zoomBox } from '../../../ui/runner/agent/draw.js';

// Timers on a clock that moves only when told.
function fakeTimers() {
  let now = 0;
  let next = 1;
  const due = new Map();
  return {
    setTimeout(fn, ms) {
      due.set(next, { at: now + ms, fn });
      return next++;
    },
    clearTimeout(id) {
      due.delete(id);
    },
    run(ms) {
      now += ms;
      for (const [id, t] of [...due].sort((a, b) => a[1].at - b[1].at)) {
        if (t.at > now) break;
        due.delete(id);
        t.fn();
      }
    },
  };
}

// Each script is a list of steps: ['show', on] (the dialog on screen), ['focus', on] (on screen
// with the focus, as the page tells both), ['run', ms], ['close'], or [keydown|keyup, code,
// ignored] checking what the gate says of that key; `armed` (a click counts) and `keys` (keys
// reach the dialog) are checked last, and `heard` lists what onArmed was told.
const S = YES_DELAY_MS;
const focus = (on) => [['show', true], ['focus', on]];
const GATE_CASES = [
  ['a second on screen with the focus arms both', [...focus(true), ['run', S]], true, true, [true]],
  ['… and not a moment before', [...focus(true), ['run', S - 1]], false, false, []],
  ['the focus told again does not start the wait again', [...focus(true), ['run', S - 400], ...focus(true), ['run', 400]], true, true, [true]],
  ['not on screen, no arming', [['run', 5 * S]], false, false, []],
  ['on screen without the focus: a click counts after a second, keys never',
    [['show', true], ['run', 5 * S], ['keydown', 'Enter', true], ['keyup', 'Enter', true]], true, false, [true]],
  ['keys count a second after the focus comes, however long the dialog was shown',
    [['show', true], ['run', 3 * S], ...focus(true), ['run', S - 100], ['keydown', 'Enter', true], ['keyup', 'Enter', true],
      ['run', 100], ['keydown', 'Enter', false], ['keyup', 'Enter', false]], true, true, [true]],
  ['a loss of the focus starts the keys\' wait again',
    [...focus(true), ['run', S - 100], ...focus(false), ['run', S], ...focus(true), ['run', S - 100]], true, false, [true]],
  ['a loss of the focus once armed takes the keys back, not the click', [...focus(true), ['run', S], ...focus(false)], true, false, [true]],
  ['the dialog gone takes both back', [...focus(true), ['run', S], ['show', false]], false, false, [true, false]],
  ['a closed gate never arms', [...focus(true), ['close'], ['run', 2 * S]], false, false, []],
  ['keys before arming are ignored, both ways; after it they pass',
    [['keydown', 'Enter', true], ['keyup', 'Enter', true], ...focus(true), ['run', S],
      ['keydown', 'Enter', false], ['keyup', 'Enter', false]], true, true, [true]],
  ['a key held down from before stays ignored, repeats too, until it is let go',
    [...focus(true), ['keydown', 'Space', true], ['run', S], ['keydown', 'Space', true], ['keyup', 'Space', true],
      ['keydown', 'Space', false]], true, true, [true]],
  ['a key let go before arming that was pressed in another window is ignored', [['keyup', 'KeyA', true]], false, false, []],
  ['a key held while the focus was lost counts afresh once the focus is back and the wait is over',
    [['keydown', 'Space', true], ...focus(false), ...focus(true), ['run', S], ['keydown', 'Space', false]], true, true, [true]],
];

for (const [name, steps, armed, keys, heard] of GATE_CASES) {
  test(`the yes gate: ${name}`, () => {
    const timers = fakeTimers();
    const told = [];
    const gate = yesGate({ onArmed: (on) => told.push(on), timers });
    for (const [op, a, b] of steps) {
      if (op === 'show') gate.shown(a);
      else if (op === 'focus') gate.focused(a);
      else if (op === 'run') timers.run(a);
      else if (op === 'close') gate.close();
      else assert.equal(gate.ignores(op, a), b, `${op} ${a}`);
    }
    assert.equal(gate.armed, armed, 'a click counts');
    assert.equal(gate.keysArmed, keys, 'keys count');
    assert.deepEqual(told, heard);
  });
}

test('the part of the capture shown around a point', () => {
  const { w, h } = ZOOM;
  const cases = [
    ['in the middle', [640, 400, 319, 200], { sx: 319 - w / 2, sy: 200 - h / 2, sw: w, sh: h }],
    ['at the top left corner', [1280, 800, 5, 5], { sx: 0, sy: 0, sw: w, sh: h }],
    ['at the bottom right corner', [1280, 800, 1279, 799], { sx: 1280 - w, sy: 800 - h, sw: w, sh: h }],
    ['beyond the capture', [1280, 800, -50, 900], { sx: 0, sy: 800 - h, sw: w, sh: h }],
    ['a capture smaller than the part', [100, 50, 10, 40], { sx: 0, sy: 0, sw: 100, sh: 50 }],
    ['a point between pixels', [1280, 800, 500.5, 300.25], { sx: 381, sy: 240, sw: w, sh: h }],
  ];
  for (const [what, args, box] of cases) assert.deepEqual(zoomBox(...args), box, what);
});
