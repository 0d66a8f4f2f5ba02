// Streamed replies grow by many small pieces; drawing the whole reply for each piece costs
// time quadratic in its length. Pieces only mark the reply as changed, and it is drawn at
// most once per animation frame; flush draws at once (the last piece always shows).
export function framePainter(paint, {
  request = (fn) => requestAnimationFrame(fn),
  cancel = (id) => cancelAnimationFrame(id),
} = {}) {
  let pending = null;
  const frame = () => {
    pending = null;
    paint();
  };
  return {
    mark() {
      if (pending === null) pending = request(frame);
    },
    flush() {
      if (pending !== null) cancel(pending);
      pending = null;
      paint();
    },
  };
}
