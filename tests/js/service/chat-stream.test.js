import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readChatStream } from '../../../ui/shared/chat-stream.js';
import { ApiError } from '../../../ui/shared/errors.js';

const enc = new TextEncoder();
const delta = (content) => `data: ${JSON.stringify({ choices: [{ index: 0, delta: { content } }] })}\n\n`;

function streamOf(chunks) {
  return new ReadableStream({
    start(controller) {
      for (const c of chunks) controller.enqueue(typeof c === 'string' ? enc.encode(c) : c);
      controller.close();
    },
  });
}

async function read(chunks) {
  const got = [];
  let error = null;
  let reply;
  try {
    reply = await readChatStream(streamOf(chunks), (t) => got.push(t));
  } catch (e) {
    error = e;
  }
  return { got, reply, error };
}

const PERSIAN = [
  ': comment line\n',
  'event: message\n',
  'data: {"choices":[{"delta":{"role":"assistant"}}]}\n\n',
  delta('سلام! '),
  delta('این یک «پاسخ» '),
  'data:{"choices":[{"delta":{"content":"فارسی است 😀"}}]}\r\n\r\n',
  'data: {"object":"tarvin.usage","choices":[{"delta":{"content":"نه"}}],"credits":2}\n\n',
  'data: not json\n\n',
  'data:\n\n',
  'data: [DONE]\n\n',
  'data:[DONE]\n\n',
  delta('و بعد از DONE.'),
].join('');
const PERSIAN_REPLY = 'سلام! این یک «پاسخ» فارسی است 😀و بعد از DONE.';

test('the same Persian stream split at every byte boundary reads the same', async () => {
  const bytes = enc.encode(PERSIAN);
  const whole = await read([bytes]);
  assert.equal(whole.error, null);
  assert.equal(whole.reply, PERSIAN_REPLY);
  assert.deepEqual(whole.got, ['سلام! ', 'این یک «پاسخ» ', 'فارسی است 😀', 'و بعد از DONE.']);
  for (let cut = 1; cut < bytes.length; cut++) {
    const split = await read([bytes.slice(0, cut), bytes.slice(cut)]);
    assert.deepEqual(split, whole, `split at byte ${cut}`);
  }
  const byteByByte = await read([...bytes].map((b) => Uint8Array.of(b)));
  assert.deepEqual(byteByByte, whole);
});

test('an error inside the stream fails with 502 after what came before', async () => {
  const cases = [
    { line: 'data: {"error":"مدل در دسترس نیست"}\n', message: 'مدل در دسترس نیست' },
    { line: 'data: {"error":{"message":"سهمیه تمام شد","code":429}}\n', message: 'سهمیه تمام شد' },
    // Content beside an error is not taken.
    { line: 'data: {"error":"خطا","choices":[{"delta":{"content":"نباید"}}]}\n', message: 'خطا' },
  ];
  for (const { line, message } of cases) {
    const { got, error } = await read([delta('اول '), delta('دوم'), line, delta('بعدی')]);
    assert.ok(error instanceof ApiError, line);
    assert.equal(error.status, 502);
    assert.equal(error.message, message);
    assert.deepEqual(got, ['اول ', 'دوم'], line);
  }
});

test('an error field that is neither text nor an object with a message text is ignored', async () => {
  const { reply, error } = await read([
    'data: {"error":null,"choices":[{"delta":{"content":"الف"}}]}\n',
    'data: {"error":{"code":1},"choices":[{"delta":{"content":"ب"}}]}\n',
  ]);
  assert.equal(error, null);
  assert.equal(reply, 'الفب');
});

test('a last line without a line feed is dropped', async () => {
  const { got, reply, error } = await read([delta('کامل'), 'data: {"choices":[{"delta":{"content":"ناتمام"}}]}']);
  assert.equal(error, null);
  assert.deepEqual(got, ['کامل']);
  assert.equal(reply, 'کامل');
  // An error on that unfinished last line is not seen either.
  assert.equal((await read([delta('x'), 'data: {"error":"e"}'])).error, null);
});

test('pieces that are not texts or are empty are skipped', async () => {
  const { got } = await read([
    'data: {"choices":[{"delta":{"content":""}}]}\n',
    'data: {"choices":[{"delta":{"content":7}}]}\n',
    'data: {"choices":[]}\n',
    'data: {"choices":{"0":{"delta":{"content":"no"}}}}\n',
    'data: "just text"\n',
    'data: null\n',
    '   data: {"choices":[{"delta":{"content":"trimmed"}}]}   \n',
  ]);
  assert.deepEqual(got, ['trimmed']);
});

test('a cancel by the caller stops the reading with the abort reason', async () => {
  let cancelled = false;
  let push;
  const stream = new ReadableStream({
    start(controller) { push = (s) => controller.enqueue(enc.encode(s)); },
    cancel() { cancelled = true; },
  });
  const ctl = new AbortController();
  const got = [];
  const reading = readChatStream(stream, (t) => {
    got.push(t);
    ctl.abort();
  }, { signal: ctl.signal });
  push(delta('یک'));
  const error = await reading.then(() => null, (e) => e);
  assert.equal(error?.name, 'AbortError');
  assert.deepEqual(got, ['یک']);
  assert.ok(cancelled, 'the underlying stream was cancelled');
});
