// Facts about the X desktop the tests run in, read with the standard X tools.
import { execFileSync, spawnSync } from 'node:child_process';

export function run(cmd, args, options = {}) {
  return execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], ...options }).trim();
}

// X windows whose WM_WINDOW_ROLE is `role` (the app sets each window's label as its role).
export function windowsWithRole(role) {
  const tree = spawnSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' }).stdout;
  const ids = [...tree.matchAll(/^\s*(0x[0-9a-f]+) "تاروین"/gm)].map((m) => m[1]);
  return ids.filter((id) => {
    const out = spawnSync('xprop', ['-id', id, 'WM_WINDOW_ROLE'], { encoding: 'utf8' }).stdout;
    return out.includes(`"${role}"`);
  }).map((id) => String(Number(id)));
}

export function windowInfo(id) {
  const out = run('xwininfo', ['-id', id]);
  const num = (label) => Number(out.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return {
    x: num('Absolute upper-left X'), y: num('Absolute upper-left Y'),
    width: num('Width'), height: num('Height'),
    viewable: /Map State:\s+IsViewable/.test(out),
  };
}

export function screenSize() {
  const [width, height] = run('xdotool', ['getdisplaygeometry']).split(/\s+/).map(Number);
  return { width, height };
}

export function activeWindow() {
  return spawnSync('xdotool', ['getactivewindow'], { encoding: 'utf8' }).stdout.trim();
}

// The X window id of a client window and the one xdotool reports as active may differ by the
// GTK wrapper; compare by the window name and pid instead when needed.
export function windowPid(id) {
  return Number(spawnSync('xdotool', ['getwindowpid', id], { encoding: 'utf8' }).stdout.trim());
}

export function screenshot(path) {
  run('import', ['-window', 'root', path]);
}
