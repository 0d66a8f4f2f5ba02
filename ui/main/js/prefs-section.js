// The preferences in the settings sheet. The stored ones apply as the page starts, before its
// first screen shows.
import { $ } from './dom.js';
import { applyPrefs, pref, setPref } from './prefs.js';
import { onWire } from './hooks.js';

applyPrefs();

onWire(() => {
  const section = $('st-prefs');
  for (const input of section.querySelectorAll('input')) {
    if (input.type === 'checkbox') input.checked = pref(input.name);
    else input.checked = pref(input.name) === input.value;
  }
  section.addEventListener('change', ({ target }) => {
    setPref(target.name, target.type === 'checkbox' ? target.checked : target.value);
  });
});
