// What a screen reader should hear of changes the person did not make: said once each through
// the page's polite live region.
import { $ } from './dom.js';

export function announce(text) {
  const said = String(text ?? '').trim();
  if (said) $('announce').textContent = said;
}
