// The streamed chat answer, with the breaks that tests ask for through a fault's `stream`.
import { setTimeout as sleep } from 'node:timers/promises';
import { HttpError, corsHeaders } from '../http.js';
import { modelOf } from '../models.js';
import { chatReply, pieces } from '../reply.js';
import { object, oneOf, text } from '../validate.js';

function checkRequest(body) {
  object(body);
  const model = text(body, 'model');
  if (!modelOf('chat', model)) throw new HttpError(400, `مدل «${model}» شناخته نیست.`);
  const { messages } = body;
  if (!Array.isArray(messages) || messages.length === 0) throw new HttpError(400, 'فیلد «messages» باید فهرستی ناتهی باشد.');
  for (const m of messages) {
    object(m, 'messages[]');
    oneOf(m.role, 'role', ['user', 'assistant']);
    text(m, 'content');
  }
  if (body.stream !== true) throw new HttpError(400, 'فیلد «stream» باید true باشد.');
  return { model, messages };
}

const delta = (content) => ({ object: 'chat.completion.chunk', choices: [{ index: 0, delta: { content } }] });

export const chatRoutes = [
  {
    method: 'POST', path: '/api/v1/chat/completions',
    handle: async (ctx) => {
      const account = ctx.auth();
      const { model, messages } = checkRequest(ctx.body);
      const cost = ctx.store.config.chat_credits;
      if (account.credits.available < cost) throw new HttpError(402, 'اعتبار کافی نیست.');
      account.credits.available -= cost;

      const { res } = ctx;
      let gone = false;
      res.on('close', () => { gone = true; });
      res.writeHead(200, {
        ...corsHeaders(ctx.req),
        'Content-Type': 'text/event-stream; charset=utf-8',
        'Cache-Control': 'no-cache',
      });
      const send = (data) => res.write(`data: ${typeof data === 'string' ? data : JSON.stringify(data)}\n\n`);
      const pause = () => sleep(ctx.store.config.chat_piece_ms);

      res.write(': tarvin stand-in\n\n');
      send({ object: 'chat.completion.chunk', choices: [{ index: 0, delta: { role: 'assistant' } }] });
      const parts = pieces(chatReply(messages, model));
      const brk = ctx.fault?.stream;
      for (let i = 0; i < parts.length && !gone; i++) {
        if (brk && i === (brk.after ?? 0)) {
          if (brk.error !== undefined) {
            send(brk.with_choices ? { error: brk.error, ...delta(parts[i]) } : { error: brk.error });
            res.end();
          } else if (brk.cut === 'clean') {
            res.end(`data: ${JSON.stringify(delta(parts[i]))}`);
          } else {
            res.socket?.end();
          }
          return;
        }
        send(delta(parts[i]));
        await pause();
      }
      if (gone) return;
      send({ object: 'tarvin.usage', credits: cost, credits_left: account.credits.available });
      send('[DONE]');
      res.end();
    },
  },
];
