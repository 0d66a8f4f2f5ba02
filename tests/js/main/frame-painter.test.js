import { test } from 'node:test';
import assert from 'node:assert/strict';
import { framePainter } from '../../../ui/main/js/frame-painter.js';

function fakeFrames() {
  const queue = new Map();
  let next = 1;
  return {
    request: (fn) => { queue.set(next, fn); return next++; },
    cancel: (id) => { queue.delete(id); },
    run() {
      const due = [...queue.values()];
      queue.clear();
      due.forEach((fn) => fn());
    },
    get pending() { return queue.size; },
  };
}

test('pieces between two frames are painted once, with the latest content', () => {
  const frames = fakeFrames();
  let content = '';
  const painted = [];
  const painter = framePainter(() => painted.push(content), frames);
  for (const piece of ['a', 'b', 'c']) {
    content += piece;
    painter.mark();
  }
  assert.equal(frames.pending, 1);
  frames.run();
  assert.deepEqual(painted, ['abc']);
  frames.run();
  assert.deepEqual(painted, ['abc'], 'no change, no paint');
  content += 'd';
  painter.mark();
  frames.run();
  assert.deepEqual(painted, ['abc', 'abcd']);
});

test('flush paints the last piece at once and drops the pending frame', () => {
  const frames = fakeFrames();
  let content = 'x';
  const painted = [];
  const painter = framePainter(() => painted.push(content), frames);
  painter.mark();
  content = 'xy';
  painter.flush();
  assert.deepEqual(painted, ['xy']);
  assert.equal(frames.pending, 0);
  painter.mark();
  assert.equal(frames.pending, 1, 'a new piece after a flush schedules again');
});
