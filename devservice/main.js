#!/usr/bin/env node
// Runs the stand-in service: node devservice/main.js [--port PORT]
// The first line printed ends with the service's URL; the second gives the demo account's key.
import { parseArgs } from 'node:util';
import { startService } from './server.js';

const { values } = parseArgs({ options: { port: { type: 'string', default: '8787' } } });
const port = Number(values.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`devservice: bad port ${values.port}`);
  process.exit(2);
}

const service = await startService({ port }).catch((e) => {
  console.error(`devservice: cannot listen on port ${port}: ${e.message}`);
  process.exit(1);
});
console.log(`devservice listening on ${service.url}`);
console.log(`demo key: ${service.demoKey}`);

for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => service.close().then(() => process.exit(0)));
}
