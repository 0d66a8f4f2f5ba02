// A minimal W3C WebDriver client for WebKitWebDriver driving the app binary.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { own } from './procs.js';
import { waitFor } from './wait.js';

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

export class Driver {
  // `env` is the environment of the driver, and so of the app it starts; `output`, an open file
  // descriptor, gets what both write.
  static async start({ env, output = 'ignore' } = {}) {
    const port = await freePort();
    const process = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', output, output], env });
    own(process);
    const driver = new Driver(port, process);
    await waitFor(() => fetch(`${driver.base}/status`).then((r) => r.ok), { what: 'WebKitWebDriver' });
    return driver;
  }

  constructor(port, process) {
    this.base = `http://127.0.0.1:${port}`;
    this.process = process;
    this.session = null;
  }

  // Every command has its own deadline, a minute unless `timeout` says otherwise (a script's own
  // limit is 30 s), so that a hung app fails the caller instead of stalling it. Commands that only
  // read (GET) are tried again after a deadline or a dropped connection, `tries` times in all.
  async request(method, path, body, { timeout = 60000, tries = method === 'GET' ? 3 : 1 } = {}) {
    for (let attempt = 1; ; attempt += 1) {
      let response;
      try {
        response = await fetch(`${this.base}${path}`, {
          method,
          headers: { 'content-type': 'application/json' },
          body: body === undefined ? undefined : JSON.stringify(body),
          signal: AbortSignal.timeout(timeout),
        });
      } catch (error) {
        if (attempt < tries) continue;
        throw new Error(`${method} ${path}: no answer in ${timeout / 1000} s (${attempt} tries): ${error.message}`);
      }
      const json = await response.json();
      if (!response.ok) throw new Error(`${method} ${path}: ${json.value?.error} ${json.value?.message}`);
      return json.value;
    }
  }

  // Starts the app with automation allowed; the session drives its main window.
  async open(binary, args = []) {
    const value = await this.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] } } },
    });
    this.session = value.sessionId;
    return value;
  }

  // Runs an async function body in the page; `done` is its callback.
  async run(body, ...args) {
    const script = `const done = arguments[arguments.length - 1]; (async () => { ${body} })().then(done, (e) => done({ thrown: String(e) }));`;
    return this.request('POST', `/session/${this.session}/execute/async`, { script, args });
  }

  // Calls a host command from the page: answers { value } or { error } (the failure's text).
  async invoke(command, args = {}) {
    const { value, error } = await this.answer(command, args);
    return error === undefined ? { value } : { error };
  }

  // Calls a host command from the page: answers { value }, or { error, kind } as the bridge
  // rejects a failed call.
  async answer(command, args = {}) {
    return this.run(
      'try { return { value: await window.host.invoke(arguments[0], arguments[1]) }; } catch (e) { return { error: e.message, kind: e.kind }; }',
      command, args);
  }

  async url() {
    return this.request('GET', `/session/${this.session}/url`);
  }

  async find(css) {
    const value = await this.request('POST', `/session/${this.session}/element`, { using: 'css selector', value: css });
    return Object.values(value)[0];
  }

  async click(css) {
    const id = await this.find(css);
    return this.request('POST', `/session/${this.session}/element/${id}/click`, {});
  }

  async text(css) {
    const id = await this.find(css);
    return this.request('GET', `/session/${this.session}/element/${id}/text`);
  }

  async windowHandles() {
    return this.request('GET', `/session/${this.session}/window/handles`);
  }

  async switchTo(handle) {
    return this.request('POST', `/session/${this.session}/window`, { handle });
  }

  async stop() {
    if (this.session) await this.request('DELETE', `/session/${this.session}`).catch(() => {});
    this.session = null;
    this.process.kill();
  }
}
