// Serves the pages the way the app's own scheme lays them out, with the build settings module
// generated for the given service URL. Used by page tests in headless Chromium.
// The pages import their npm libraries by bare name, which the app's bundle resolves; here each
// such import is pointed at /npm/<name>, answered with that library built as one module.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, extname, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const UI = fileURLToPath(new URL('../../ui/', import.meta.url));
const PACKAGES = Object.keys(JSON.parse(await readFile(new URL('../../package.json', import.meta.url), 'utf8'))
  .dependencies ?? {});
const BARE_IMPORT = /(\bfrom\s*|\bimport\s*\(\s*|\bimport\s+)(['"])([^'"./][^'"]*)\2/g;

const withServedImports = (source) => source.replace(BARE_IMPORT, '$1$2/npm/$3$2');

// One module per library path, built once per server.
const libraries = new Map();
function library(name) {
  if (!PACKAGES.some((p) => name === p || name.startsWith(`${p}/`))) return null;
  if (!libraries.has(name)) {
    libraries.set(name, build({
      entryPoints: [fileURLToPath(import.meta.resolve(name))], bundle: true, format: 'esm', write: false,
      logLevel: 'silent',
    }).then((r) => r.outputFiles[0].contents));
  }
  return libraries.get(name);
}

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.png': 'image/png', '.woff2': 'font/woff2',
  '.svg': 'image/svg+xml', '.json': 'application/json', '.txt': 'text/plain; charset=utf-8',
};

// Same mapping as the app's embedded files: shared/ keeps its prefix, main and runner share the root.
function candidates(path) {
  if (path.startsWith('/shared/')) return [join(UI, path)];
  return [join(UI, 'main', path), join(UI, 'runner', path)];
}

// The app's paths of a bundle folder's scripts and licences.
async function bundledFiles(dir) {
  const list = await readFile(join(dir, 'pages.list'), 'utf8');
  return new Map([['/js/main.js', join(dir, 'main.js')], ['/agent/main.js', join(dir, 'agent.js')],
    ...list.split('\n').filter(Boolean).map((line) => line.split('\t'))]);
}

// `csp`: a Content-Security-Policy sent with the pages, as the app's scheme sends its own.
// `bundle`: a folder written by scripts/bundle-pages.mjs; the pages' scripts are then served
// from it alone, as the app serves them.
export async function serveUi({ apiUrl, version = '0.4.0', name = 'Tarvin', csp, bundle } = {}) {
  const bundled = bundle ? await bundledFiles(bundle) : null;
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
    if (bundled && (extname(path) === '.js' || bundled.has(path))) {
      const file = bundled.get(path);
      if (file) res.writeHead(200, { 'content-type': TYPES[extname(path)] }).end(await readFile(file));
      else res.writeHead(404).end();
      return;
    }
    if (path.startsWith('/npm/')) {
      try {
        const body = await library(path.slice('/npm/'.length));
        if (body) {
          res.writeHead(200, { 'content-type': TYPES['.js'] }).end(body);
          return;
        }
      } catch { /* not a library of the pages */ }
      res.writeHead(404).end();
      return;
    }
    for (const file of candidates(path === '/' ? '/index.html' : path)) {
      try {
        const read = await readFile(file);
        const body = extname(file) === '.js' ? withServedImports(read.toString('utf8')) : read;
        const headers = { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' };
        if (csp && extname(file) === '.html') headers['content-security-policy'] = csp;
        res.writeHead(200, headers).end(body);
        return;
      } catch { /* try the next folder */ }
    }
    res.writeHead(404).end();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) };
}
