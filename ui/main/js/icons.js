// The page's icon set: stroked drawings on a 24 by 24 grid in the current text colour.

const rect = (x, y, w, h, r) => `<rect x="${x}" y="${y}" width="${w}" height="${h}" rx="${r}"/>`;
const path = (d) => `<path d="${d}"/>`;

const DRAWINGS = {
  chat: path('M21 15a2 2 0 0 1-2 2H7l-4 4V5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2z'),
  image: rect(3, 3, 18, 18, 2) + '<circle cx="9" cy="9" r="2"/>'
    + path('m21 15-3.1-3.1a2 2 0 0 0-2.8 0L6 21'),
  video: path('m22 8-6 4 6 4V8Z') + rect(2, 6, 14, 12, 2),
  grid: rect(3, 3, 7, 7, 1.5) + rect(14, 3, 7, 7, 1.5) + rect(14, 14, 7, 7, 1.5)
    + rect(3, 14, 7, 7, 1.5),
  settings: path('M4 21v-7M4 10V3M12 21v-9M12 8V3M20 21v-5M20 12V3M1 14h6M9 8h6M17 16h6'),
  plus: path('M12 5v14M5 12h14'),
  send: path('M12 19V5M5 12l7-7 7 7'),
  stop: rect(6, 6, 12, 12, 2),
  monitor: rect(2, 3, 20, 14, 2) + path('M8 21h8M12 17v4'),
  download: path('M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4M7 10l5 5 5-5M12 15V3'),
  x: path('M18 6 6 18M6 6l12 12'),
  wallet: path('M19 7V4a1 1 0 0 0-1-1H5a2 2 0 0 0 0 4h15a1 1 0 0 1 1 1v4h-3a2 2 0 0 0 0 4h3a1 1 0 0 0 1-1v-2a1 1 0 0 0-1-1')
    + path('M3 5v14a2 2 0 0 0 2 2h15a1 1 0 0 0 1-1v-4'),
  logout: path('M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4M16 17l5-5-5-5M21 12H9'),
  external: path('M15 3h6v6M10 14 21 3M18 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h6'),
  sparkle: path('M12 3l1.9 5.8L20 10l-6.1 1.2L12 17l-1.9-5.8L4 10l6.1-1.2z'),
  trash: path('M3 6h18M8 6V4h8v2M19 6l-1 14H6L5 6'),
  refresh: path('M21 12a9 9 0 1 1-3-6.7L21 8M21 3v5h-5'),
  play: '<path d="m7 4 13 8-13 8z" fill="currentColor"/>',
  copy: rect(9, 9, 12, 12, 2) + path('M5 15H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v1'),
  check: path('M20 6 9 17l-5-5'),
  edit: path('M12 20h9M16.5 3.5a2.1 2.1 0 0 1 3 3L7 19l-4 1 1-4z'),
  pin: path('M12 17v5M9 3h6l-1 6 3 4H7l3-4z'),
  alert: path('M10.3 3.9 1.8 18a2 2 0 0 0 1.7 3h17a2 2 0 0 0 1.7-3L13.7 3.9a2 2 0 0 0-3.4 0zM12 9v4M12 17h.01'),
  keyboard: rect(2, 5, 20, 14, 2) + path('M6 9h.01M10 9h.01M14 9h.01M18 9h.01M7 15h10'),
  menu: path('M4 6h16M4 12h16M4 18h16'),
};

export const ICON_NAMES = Object.keys(DRAWINGS);

export function icon(name) {
  const drawing = Object.hasOwn(DRAWINGS, name) ? DRAWINGS[name] : '';
  return '<svg class="i" viewBox="0 0 24 24" fill="none" stroke="currentColor"'
    + ' stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"'
    + ` aria-hidden="true">${drawing}</svg>`;
}

// Placeholders carry the icon's name in data-i and are replaced by the drawing.
export function drawIcons(root) {
  for (const el of root.querySelectorAll('[data-i]')) el.outerHTML = icon(el.dataset.i);
}
