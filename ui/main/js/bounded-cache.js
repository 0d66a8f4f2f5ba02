// A memo of the last `limit` results: a streamed reply is drawn again on every frame, and its
// finished code blocks and formulas come from here instead of being worked out again.
export function boundedCache(limit) {
  const entries = new Map();
  return (key, make) => {
    let value = entries.get(key);
    if (value === undefined) {
      value = make();
      if (entries.size >= limit) entries.delete(entries.keys().next().value);
      entries.set(key, value);
    }
    return value;
  };
}
