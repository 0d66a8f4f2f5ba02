// Where the page's feature modules join the frame. A module registers here when it is
// imported (see main.js); the frame calls the hooks at the moments named below.

const wires = [];
const loads = [];
const focusHandlers = [];
const modelHandlers = [];
const tabHandlers = new Map();
const slots = { taskCard: null, startTask: null };

// Runs once at start-up, when the page's controls are wired.
export const onWire = (fn) => { wires.push(fn); };
// Runs at every entry into the app, together with the model lists; entry waits for all.
export const onEnter = (fn) => { loads.push(fn); };
// Runs when the main window gains focus.
export const onFocus = (fn) => { focusHandlers.push(fn); };
// Runs after the model lists were loaded and filled.
export const onModels = (fn) => { modelHandlers.push(fn); };
// Runs each time the tab of that name is opened.
export const onTab = (name, fn) => { tabHandlers.set(name, fn); };
// Draws a task entry of a conversation as an element (computer tasks).
export const setTaskCard = (fn) => { slots.taskCard = fn; };
// Starts a computer task with the person's goal (the composer's computer mode).
export const setTaskStarter = (fn) => { slots.startTask = fn; };

export const runWires = () => wires.forEach((fn) => fn());
export const runLoads = () => loads.map(async (fn) => fn());
export const runFocus = () => focusHandlers.forEach((fn) => fn());
export const runModels = () => modelHandlers.forEach((fn) => fn());
export const runTab = (name) => tabHandlers.get(name)?.();
export const taskCard = (entry) => slots.taskCard?.(entry) ?? null;
export const startTask = (goal) => slots.startTask?.(goal);
