// The runner page's entry: joins the logic to the page, the host bridge and the service.
import { createRunnerApi, createTask } from '/shared/api.js';
import { createRunner } from './runner.js';
import { createStore } from '/shared/store.js';
import { createView } from './view.js';

const runner = createRunner({
  host: window.host,
  makeApi: (getKey) => createRunnerApi({ getKey }),
  createTask,
  view: createView(document),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  store: createStore(() => window.localStorage),
  screen: window.screen,
  log: console,
});

const on = (id, fn) => document.getElementById(id).addEventListener('click', fn);
on('bar-stop', () => runner.barStop());
on('bar-resume', () => runner.resumeTask());
on('dlg-yes', () => runner.dialogYes());
on('dlg-no', () => runner.dialogNo());
on('perm-restart', () => runner.permRestart());
on('perm-later', () => runner.permLater());
for (const row of document.querySelectorAll('#dlg-perms .perm')) {
  row.querySelector('button').addEventListener('click', () => runner.permAsk(row.dataset.kind));
}

runner.start();
