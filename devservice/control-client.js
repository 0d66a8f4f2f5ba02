// A small client of the control endpoint for node tests:
//   const control = controlClient(svc.url);
//   await control.fault({ path: '/api/v1/me', status: 500, body: 'oops' });
// Every method fails with an Error carrying the endpoint's answer when it refuses.

export function controlClient(url) {
  async function call(method, path, body) {
    const res = await fetch(`${url}/__control/${path}`, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await res.json();
    if (!res.ok) throw new Error(`control ${method} ${path}: ${res.status} ${answer.error}`);
    return answer;
  }

  return {
    reset: () => call('POST', 'reset'),
    config: (settings) => (settings ? call('POST', 'config', settings) : call('GET', 'config')),
    fault: (spec) => call('POST', 'faults', spec),
    faults: () => call('GET', 'faults').then((a) => a.faults),
    clearFaults: () => call('DELETE', 'faults'),
    release: () => call('POST', 'release').then((a) => a.released),
    plan: (plan) => call('POST', 'plan', plan),
    tasks: () => call('GET', 'tasks').then((a) => a.tasks),
    confirmSignin: (state, key) => call('POST', 'signin', { state, key }),
    signins: () => call('GET', 'signins').then((a) => a.signins),
    credit: (available, key) => call('POST', 'credit', { available, key }),
    account: ({ name, available } = {}) => call('POST', 'accounts', { name, available }),
    log: ({ path, method, since } = {}) => {
      const q = new URLSearchParams();
      if (path) q.set('path', path);
      if (method) q.set('method', method);
      if (since) q.set('since', String(since));
      return call('GET', `log?${q}`).then((a) => a.entries);
    },
    clearLog: () => call('DELETE', 'log'),
  };
}
