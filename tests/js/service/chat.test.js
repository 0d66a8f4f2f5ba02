import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { createChat } from '../../../ui/shared/chat.js';
import { ApiError, NO_ANSWER_MESSAGE } from '../../../ui/shared/errors.js';
import { chatReply } from '../../../devservice/reply.js';
import { startStandIn, closedPortUrl, waitFor } from '../devservice/support.js';

let svc;
const messages = [
  { role: 'user', content: 'سلام' },
  { role: 'assistant', content: 'درود' },
  { role: 'user', content: 'یک مثال کد بده' },
];
const full = chatReply(messages, 'tarvin-chat');

before(async () => { svc = await startStandIn(); });
after(() => svc.close());
beforeEach(() => svc.control.reset().then(() => svc.control.config({ chat_piece_ms: 0 })));

function run({ base = svc.url, signal, onPiece } = {}) {
  const chat = createChat({ base, getKey: () => svc.demoKey });
  const got = [];
  const done = chat({
    model: 'tarvin-chat', messages, signal,
    onText: (t) => { got.push(t); onPiece?.(t); },
  }).then((reply) => ({ reply }), (error) => ({ error }));
  return { got, done };
}

test('a streamed answer arrives in many pieces and is sent as a chat request', async () => {
  const { got, done } = run();
  const { reply, error } = await done;
  assert.equal(error, undefined);
  assert.equal(reply, full);
  assert.equal(got.join(''), full);
  assert.ok(got.length > 50, `only ${got.length} pieces`);
  const [entry] = await svc.control.log({ path: '/api/v1/chat/completions' });
  assert.equal(entry.headers.accept, 'text/event-stream');
  assert.equal(entry.headers['content-type'], 'application/json');
  assert.equal(entry.headers.authorization, `Bearer ${svc.demoKey}`);
  assert.deepEqual(entry.body, { model: 'tarvin-chat', messages, stream: true });
});

test('error statuses give the body error or the short fallback', async () => {
  const cases = [
    [{ status: 500, body: 'Internal Server Error' }, 500, 'خطای 500'],
    [{ status: 401, error: 'کلید نامعتبر' }, 401, 'کلید نامعتبر'],
    [{ status: 429 }, 429, 'خطای 429'],
  ];
  for (const [fault, status, message] of cases) {
    await svc.control.fault({ path: '/api/v1/chat/completions', ...fault });
    const { error } = await run().done;
    assert.ok(error instanceof ApiError);
    assert.deepEqual({ status: error.status, message: error.message }, { status, message });
  }
  // The stand-in itself refuses a chat when the credit is used up.
  await svc.control.credit(0);
  const { error } = await run().done;
  assert.deepEqual({ status: error.status, message: error.message }, { status: 402, message: 'اعتبار کافی نیست.' });
});

test('an error object inside the stream fails with 502 after the pieces before it', async () => {
  await svc.control.fault({ path: '/api/v1/chat/completions', stream: { after: 5, error: { message: 'مدل خسته است' }, with_choices: true } });
  const { got, done } = run();
  const { error } = await done;
  assert.equal(error.status, 502);
  assert.equal(error.message, 'مدل خسته است');
  assert.equal(got.length, 5);
  assert.ok(full.startsWith(got.join('')));
});

test('a stream cut mid-way keeps what came; a broken connection fails with the transport text', async () => {
  await svc.control.fault({ path: '/api/v1/chat/completions', stream: { after: 8, cut: 'clean' } });
  const clean = run();
  const { reply } = await clean.done;
  assert.equal(clean.got.length, 8);
  assert.equal(reply, clean.got.join(''));

  await svc.control.fault({ path: '/api/v1/chat/completions', stream: { after: 8, cut: true } });
  const broken = run();
  const { error } = await broken.done;
  assert.ok(error instanceof ApiError);
  assert.equal(error.status, 0);
  assert.ok(error.message && error.message !== NO_ANSWER_MESSAGE, error.message);
  assert.equal(broken.got.join(''), full.slice(0, broken.got.join('').length));
});

test('a request that cannot go out fails with the transport text, not the api message', async () => {
  const { error } = await run({ base: await closedPortUrl() }).done;
  assert.ok(error instanceof ApiError);
  assert.equal(error.status, 0);
  assert.equal(error.message, 'fetch failed');
});

test('the caller can cancel while the answer streams; what came stays', async () => {
  await svc.control.config({ chat_piece_ms: 5 });
  const ctl = new AbortController();
  const { got, done } = run({ signal: ctl.signal, onPiece: () => { if (got.length === 3) ctl.abort(); } });
  const { error } = await done;
  assert.equal(error.name, 'AbortError');
  assert.equal(got.length, 3);
  await waitFor(async () => (await svc.control.log({ path: '/api/v1/chat/completions' }))[0].status !== null, { what: 'the service to see the cancel' });
});
