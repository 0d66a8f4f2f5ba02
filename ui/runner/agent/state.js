// The runner page's one state record, shared by the task loop and the window's controls.
//
// `phase` is where the run is: 'idle' (none under way), 'running', 'asking' (a dialog or the
// permission sheet waits for the person), 'paused' (the person moved the mouse or a key) or
// 'stopping' (a stop was asked for, for `stopReason`; the run is winding down).
export function createState() {
  return {
    key: null,
    // Until the host has told the platform and version (and if it never does).
    os: 'windows',
    version: '0.3.0',
    limits: null, // what computer control cannot do on this desktop (host's control_limits)
    phase: 'idle',
    stopReason: null,
    permsDone: null,
    task: null,
    calls: null, // the AbortController of the run's service calls
    dialogResolve: null,
    shots: [],
  };
}

export const stopping = (S) => S.phase === 'stopping';

// The first reason given is the one the run ends for.
export function stopFor(S, reason) {
  if (stopping(S)) return;
  S.phase = 'stopping';
  S.stopReason = reason;
}

// A dialog holds the task where it is; once answered, the phase it found comes back unless a
// stop came meanwhile. Answers the function that ends the hold.
export function holdForDialog(S) {
  const before = S.phase;
  if (!stopping(S)) S.phase = 'asking';
  return () => {
    if (S.phase === 'asking') S.phase = before;
  };
}
