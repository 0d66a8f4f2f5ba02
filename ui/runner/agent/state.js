// The runner page's one state record, shared by the task loop and the window's controls.
export function createState() {
  return {
    key: null,
    os: 'windows',
    version: '0.3.0',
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
