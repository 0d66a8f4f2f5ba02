// Polls until `probe` answers something truthy, or fails after the deadline. A probe that never
// settles (a request to a process that hangs) counts against the same deadline.
export async function waitFor(probe, { timeout = 15000, interval = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    let timer;
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error('no answer before the deadline')), Math.max(0, end - Date.now()));
    });
    try {
      const value = await Promise.race([probe(), late]);
      if (value) return value;
    } catch (error) {
      last = error;
    } finally {
      clearTimeout(timer);
    }
    await new Promise((r) => setTimeout(r, interval));
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message ?? last}` : ''}`);
}
