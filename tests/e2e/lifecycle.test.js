// Start-up failure and closing the main window, on a copy of the app this test owns.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { APP, launch, mainWindow } from './support/app.js';
import { run } from './support/x11.js';

test('closing the main window ends the app with status 0', { timeout: 60_000 }, async () => {
  const { child, exited } = launch();
  const main = await mainWindow();
  // The window manager's close request, as Alt+F4 or a task bar's close sends it. (A key sent
  // at once after the window appears can reach the window manager before it has focused it.)
  run('wmctrl', ['-i', '-c', main]);
  const { code } = await exited;
  assert.equal(code, 0, `pid ${child.pid}`);
});

test('without a display the app says it could not start', () => {
  const result = spawnSync(APP, [], { env: { ...process.env, DISPLAY: '' }, encoding: 'utf8' });
  assert.notEqual(result.status, 0);
  assert.match(result.stderr, /^Tarvin could not start/);
});
