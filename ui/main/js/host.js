// The host's command bridge. A missing bridge or a command that throws fails like any
// other command, as a rejected promise carrying a text.

export async function invoke(command, args) {
  return window.host.invoke(command, args);
}

export function listen(event, handler) {
  return window.host.listen(event, handler);
}

// The relative path reaches /shared/ as served and ui/shared/ in the source tree alike.
export { errorText } from '../../shared/errors.js';
