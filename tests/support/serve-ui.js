// Serves the pages the way the app's own scheme lays them out, with the build settings module
// generated for the given service URL. Used by page tests in headless Chromium.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, extname, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

const UI = fileURLToPath(new URL('../../ui/', import.meta.url));

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.png': 'image/png', '.woff2': 'font/woff2',
  '.svg': 'image/svg+xml', '.json': 'application/json',
};

// Same mapping as the app's embedded files: shared/ keeps its prefix, main and runner share the root.
function candidates(path) {
  if (path.startsWith('/shared/')) return [join(UI, path)];
  return [join(UI, 'main', path), join(UI, 'runner', path)];
}

export async function serveUi({ apiUrl, version = '0.4.0', name = 'Tarvin' } = {}) {
  const template = await readFile(join(UI, 'shared', 'config.js.in'), 'utf8');
  const config = template.replaceAll('@TARVIN_BASE_URL@', apiUrl ?? '')
    .replaceAll('@TARVIN_VERSION@', version).replaceAll('@TARVIN_NAME@', name);
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (path.includes('..')) { res.writeHead(404).end(); return; }
    if (path === '/shared/config.js') {
      res.writeHead(200, { 'content-type': TYPES['.js'] }).end(config);
      return;
    }
    for (const file of candidates(path === '/' ? '/index.html' : path)) {
      try {
        const body = await readFile(file);
        res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body);
        return;
      } catch { /* try the next folder */ }
    }
    res.writeHead(404).end();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) };
}
