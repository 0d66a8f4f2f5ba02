// Creating a computer task at the service. The price is quoted first and sent back; a 409 means
// it moved in between, so the quote is fetched again and the creation tried once more.
//
//   const t = await createTask(api, { goal, client, signal });   // api: a runner or main request function
//
// Yields the service's task record (which may be null); fails with the ApiError of the quote, of
// any creation failure other than a first 409, or of a second 409. `signal` (an AbortSignal,
// optional) aborts whichever call is under way.
export const MAX_STEPS = 60;

export async function createTask(api, { goal, client, signal }) {
  for (let attempt = 1; ; attempt++) {
    const quote = await api('/api/v1/agent/quote', { signal });
    const body = { goal, max_steps: MAX_STEPS };
    const price = quote?.price_units;
    if (price !== undefined && price !== null) body.quoted_price_units = price;
    body.client = client;
    try {
      return await api('/api/v1/agent/tasks', { method: 'POST', body, signal });
    } catch (e) {
      if (attempt === 1 && e?.status === 409) continue;
      throw e;
    }
  }
}
