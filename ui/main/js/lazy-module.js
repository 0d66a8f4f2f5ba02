// Libraries fetched the first time a reply needs them. A getter answers the loaded value, or
// undefined while it loads or after it failed; the drawer shows a plain stand-in meanwhile and,
// when `takeMissed()` says a getter was still loading, asks `onModuleLoaded` to draw again.
const listeners = new Set();
let missed = false;

export function lazyModule(load) {
  let value;
  let state = 'idle';
  return () => {
    if (state === 'idle') {
      state = 'loading';
      load().then((v) => {
        value = v;
        state = 'ready';
        for (const fn of listeners) fn();
      }, () => {
        state = 'failed';
      });
    }
    if (state === 'loading') missed = true;
    return value;
  };
}

// Whether a getter was asked while loading since the last call.
export function takeMissed() {
  const was = missed;
  missed = false;
  return was;
}

export function onModuleLoaded(fn) {
  listeners.add(fn);
}
