// Small page helpers shared by the main window's modules.

export const $ = (id) => document.getElementById(id);

export function show(el, visible = true) {
  (typeof el === 'string' ? $(el) : el).hidden = !visible;
}

// A toggle's look and its state for assistive technology, always together.
export function setPressed(button, on) {
  button.classList.toggle('on', on);
  button.setAttribute('aria-pressed', String(on));
}
