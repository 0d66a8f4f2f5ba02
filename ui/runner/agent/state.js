// The runner page's one state record, shared by the task loop and the window's controls.
export function createState() {
  return {
    key: null,
    os: 'windows',
    version: '0.3.0',
    limits: null, // what computer control cannot do on this desktop (host's control_limits)
    busy: false,
    permsDone: null,
    task: null,
    stop: null,
    calls: null, // the AbortController of the run's service calls
    paused: false,
    dialogResolve: null,
    dialogOpen: false,
    shots: [],
  };
}
