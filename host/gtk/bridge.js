// window.host: invoke(command, args) -> Promise, rejected with the error text;
// listen(event, handler) -> unsubscribe, the handler getting { event, payload }.
(() => {
  const channel = window.webkit.messageHandlers.tarvin;
  const listeners = new Map();

  const invoke = (command, args = {}) =>
    channel.postMessage(JSON.stringify({ command, args })).then(
      (answer) => JSON.parse(answer),
      (error) => { throw (error instanceof Error ? error.message : String(error)); });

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
