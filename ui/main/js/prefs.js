// The person's preferences: theme, chat text size, send key, notifications and page zoom,
// kept in local storage under `prefs` and applied at start-up, before the first screen shows.
import { store } from './store.js';
import { invoke } from './host.js';

export const THEMES = ['system', 'light', 'dark'];
export const TEXT_SIZES = { small: 13.5, normal: 14.5, large: 16.5, larger: 18.5 };
export const SEND_KEYS = ['enter', 'ctrl-enter'];
// Zoom steps in percent, as browsers offer them; the host accepts 50 to 300.
export const ZOOMS = [50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300];

const DEFAULTS = { theme: 'system', text: 'normal', send: 'enter', notify: true, zoom: 100 };

const CHECKS = {
  theme: (v) => THEMES.includes(v),
  text: (v) => Object.hasOwn(TEXT_SIZES, v),
  send: (v) => SEND_KEYS.includes(v),
  notify: (v) => typeof v === 'boolean',
  zoom: (v) => ZOOMS.includes(v),
};

// A stored record from an older page or a hand edit keeps only the values it holds rightly.
export function readPrefs(value) {
  const out = { ...DEFAULTS };
  if (value && typeof value === 'object') {
    for (const [name, ok] of Object.entries(CHECKS)) if (ok(value[name])) out[name] = value[name];
  }
  return out;
}

const prefs = readPrefs(store.get('prefs', null));

export const pref = (name) => prefs[name];

export function setPref(name, value) {
  if (!CHECKS[name]?.(value)) return;
  prefs[name] = value;
  store.set('prefs', prefs);
  apply(name);
}

// The dark palette sits in the style sheet under a prefers-color-scheme media rule. A theme
// other than the system's rewrites that rule's condition, so the palette has one copy only.
const systemMedia = new WeakMap();

function darkRules() {
  const rules = [];
  for (const sheet of document.styleSheets) {
    let list;
    try {
      list = sheet.cssRules;
    } catch {
      continue;
    }
    for (const rule of list) {
      if (!(rule instanceof CSSMediaRule)) continue;
      if (!systemMedia.has(rule) && /prefers-color-scheme:\s*dark/.test(rule.media.mediaText)) {
        systemMedia.set(rule, rule.media.mediaText);
      }
      if (systemMedia.has(rule)) rules.push(rule);
    }
  }
  return rules;
}

function applyTheme() {
  const theme = prefs.theme;
  for (const rule of darkRules()) {
    rule.media.mediaText = theme === 'dark' ? 'all' : theme === 'light' ? 'not all' : systemMedia.get(rule);
  }
  document.documentElement.dataset.theme = theme;
}

const APPLY = {
  theme: applyTheme,
  text: () => document.documentElement.style.setProperty('--chat-text', `${TEXT_SIZES[prefs.text]}px`),
  zoom: () => invoke('set_zoom', { percent: prefs.zoom }).catch(() => {}),
};

function apply(name) {
  APPLY[name]?.();
}

// The host's zoom starts at 100 % with every run; only another size needs telling.
export function applyPrefs() {
  apply('theme');
  apply('text');
  if (prefs.zoom !== 100) apply('zoom');
}

// One step in or out along ZOOMS; 0 goes back to 100 %.
export function zoomBy(step) {
  const now = prefs.zoom;
  const next = step === 0 ? 100
    : step > 0 ? ZOOMS.find((z) => z > now) ?? now : ZOOMS.findLast((z) => z < now) ?? now;
  if (next !== now || step === 0) setPref('zoom', next);
}
