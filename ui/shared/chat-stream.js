// Reads a streamed chat answer (server-sent events carrying OpenAI-style deltas) from a byte
// stream. Each non-empty piece of text goes to onText as it arrives; the whole reply is returned
// when the stream ends. An error reported inside the stream fails with ApiError 502 after the
// pieces before it were delivered. Aborting `signal` stops the reading and rejects with its reason.
import { ApiError, chatFallback } from './errors.js';

const USAGE = 'tarvin.usage';

function abortReason(signal) {
  return signal.reason ?? new DOMException('The reading was cancelled.', 'AbortError');
}

// One line of the stream: the text to append, '' for nothing; throws for an error event.
function lineText(line) {
  if (!line.startsWith('data:')) return '';
  const data = line.slice(5).trim();
  if (data === '' || data === '[DONE]') return '';
  let event;
  try {
    event = JSON.parse(data);
  } catch {
    return '';
  }
  if (!event || typeof event !== 'object' || event.object === USAGE) return '';
  const { error } = event;
  const message = typeof error === 'string' ? error
    : error && typeof error === 'object' && typeof error.message === 'string' ? error.message : null;
  if (message !== null) throw new ApiError(502, message || chatFallback(502));
  const content = Array.isArray(event.choices) ? event.choices[0]?.delta?.content : undefined;
  return typeof content === 'string' ? content : '';
}

export async function readChatStream(stream, onText = () => {}, { signal } = {}) {
  if (signal?.aborted) throw abortReason(signal);
  const reader = stream.getReader();
  const stop = () => reader.cancel().catch(() => {});
  signal?.addEventListener('abort', stop, { once: true });
  const decoder = new TextDecoder('utf-8');
  let buffer = '';
  let reply = '';
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (signal?.aborted) throw abortReason(signal);
      if (done) break;
      buffer += decoder.decode(value, { stream: true });
      let cut;
      while ((cut = buffer.indexOf('\n')) >= 0) {
        const text = lineText(buffer.slice(0, cut).trim());
        buffer = buffer.slice(cut + 1);
        if (text) {
          reply += text;
          onText(text);
        }
      }
    }
    // Whatever follows the last line feed is an unfinished line and is dropped.
    return reply;
  } catch (e) {
    stop();
    throw signal?.aborted ? abortReason(signal) : e;
  } finally {
    signal?.removeEventListener('abort', stop);
  }
}
