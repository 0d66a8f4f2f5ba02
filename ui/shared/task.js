// Creating a computer task at the service. The price is quoted first and sent back; a 409 means
// it moved in between, so the quote is fetched again and the creation tried once more.
//
//   const t = await createTask(api, { goal, client, signal, outlastMs });   // api: a runner or main request function
//
// Yields the service's task record (which may be null); fails with the ApiError of the quote, of
// any creation failure other than a first 409, or of a second 409. `signal` (an AbortSignal,
// optional) aborts a quote at once. A creation already sent may have made (and billed) a task, so
// with `outlastMs` it is given that many milliseconds more after the abort to bring the task
// back for its caller to stop; without, it is aborted at once too.
export const MAX_STEPS = 60;

// A signal that follows `signal` `ms` after it aborts; `release` drops the pending timer. One
// already aborted is kept as it is: a creation never sent has made nothing.
function lateSignal(signal, ms) {
  if (!signal || signal.aborted || ms === undefined) return { late: signal, release() {} };
  const late = new AbortController();
  let timer;
  const follow = () => { timer = setTimeout(() => late.abort(signal.reason), ms); };
  signal.addEventListener('abort', follow, { once: true });
  return {
    late: late.signal,
    release() {
      signal.removeEventListener('abort', follow);
      clearTimeout(timer);
    },
  };
}

export async function createTask(api, { goal, client, signal, outlastMs }) {
  for (let attempt = 1; ; attempt++) {
    const quote = await api('/api/v1/agent/quote', { signal });
    const body = { goal, max_steps: MAX_STEPS };
    const price = quote?.price_units;
    if (price !== undefined && price !== null) body.quoted_price_units = price;
    body.client = client;
    const { late, release } = lateSignal(signal, outlastMs);
    try {
      return await api('/api/v1/agent/tasks', { method: 'POST', body, signal: late });
    } catch (e) {
      if (attempt === 1 && e?.status === 409 && !signal?.aborted) continue;
      throw e;
    } finally {
      release();
    }
  }
}
