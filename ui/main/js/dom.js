// Small page helpers shared by the main window's modules.

export const $ = (id) => document.getElementById(id);

export function show(el, visible = true) {
  (typeof el === 'string' ? $(el) : el).hidden = !visible;
}
