// window.host: invoke(command, args) -> Promise, rejected with an Error whose message is the
// error text and whose `kind` is the failure's kind (ui/shared/errors.js words it for the person);
// listen(event, handler) -> unsubscribe, the handler getting { event, payload }.
(() => {
  const channel = window.webkit.messageHandlers.tarvin;
  const listeners = new Map();

  // The host fails a call with {"error": text, "kind": kind}; any other failure (the channel's
  // own) keeps its text and has no kind.
  const failure = (error) => {
    const message = error instanceof Error ? error.message : String(error);
    let reply = null;
    try { reply = JSON.parse(message); } catch { /* not the host's reply */ }
    if (reply === null || typeof reply !== 'object' || typeof reply.error !== 'string') return new Error(message);
    return Object.assign(new Error(reply.error), { kind: reply.kind });
  };

  const invoke = (command, args = {}) =>
    channel.postMessage(JSON.stringify({ command, args })).then(
      (answer) => JSON.parse(answer),
      (error) => { throw failure(error); });

  const listen = (event, handler) => {
    if (!listeners.has(event)) listeners.set(event, new Set());
    const entry = (message) => handler(message);
    listeners.get(event).add(entry);
    return () => listeners.get(event)?.delete(entry);
  };

  const deliver = (event, payload) => {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try { handler({ event, payload }); } catch (error) { console.error(error); }
    }
  };

  Object.defineProperty(window, 'host', { value: Object.freeze({ invoke, listen }) });
  Object.defineProperty(window, '__tarvinDeliver', { value: deliver });
})();
