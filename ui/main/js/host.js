// The host's command bridge. A missing bridge or a command that throws fails like any
// other command, as a rejected promise (errorWords gives the person's words for it).

export async function invoke(command, args) {
  return window.host.invoke(command, args);
}

export function listen(event, handler) {
  return window.host.listen(event, handler);
}

// The relative path reaches /shared/ as served and ui/shared/ in the source tree alike.
export { errorWords } from '../../shared/errors.js';
