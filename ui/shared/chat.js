// The main window's streamed chat request. It goes past `api` so that the answer can be read as
// it arrives and cancelled; a 401 here never signs out.
//
//   const chat = createChat({ base, getKey: () => S.key });
//   const reply = await chat({ model, messages, signal, onText: (piece) => ... });
//
// Fails with ApiError: the status and the body's `error` (or "خطای {status}") for an error
// status, 502 for an error inside the stream, and status 0 with the transport's own text when the
// request cannot go out or the connection breaks. A cancel rejects with the signal's reason.
import { readChatStream } from './chat-stream.js';
import { ApiError, chatFallback, parseBody, serviceErrorText } from './errors.js';

function transportFailure(e, signal) {
  if (signal?.aborted) return signal.reason ?? e;
  if (e instanceof ApiError) return e;
  return new ApiError(0, e?.message || String(e));
}

export function createChat({ base, getKey, fetch: fetchImpl = globalThis.fetch }) {
  return async function chat({ model, messages, signal, onText }) {
    let res;
    try {
      res = await fetchImpl(`${base}/api/v1/chat/completions`, {
        method: 'POST',
        headers: {
          Authorization: `Bearer ${getKey() ?? ''}`,
          'Content-Type': 'application/json',
          Accept: 'text/event-stream',
        },
        body: JSON.stringify({ model, messages, stream: true }),
        signal,
      });
    } catch (e) {
      throw transportFailure(e, signal);
    }
    if (!res.ok) {
      const body = parseBody(await res.text().catch(() => ''));
      throw new ApiError(res.status, serviceErrorText(body) || chatFallback(res.status));
    }
    if (!res.body) return '';
    try {
      return await readChatStream(res.body, onText, { signal });
    } catch (e) {
      throw transportFailure(e, signal);
    }
  };
}
