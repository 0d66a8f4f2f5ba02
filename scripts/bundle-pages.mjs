// Joins each page's module graph into one file at build time, so a page loads with one request
// instead of forty; the sources stay plain modules for the tests. What the main page imports
// only when needed (code languages, the formula library) goes into chunks of its own.
//   node scripts/bundle-pages.mjs OUT_DIR CONFIG_JS
// Writes OUT_DIR/main.js, OUT_DIR/agent.js, OUT_DIR/chunks/, the licences of the npm packages
// bundled (OUT_DIR/licenses.txt) and OUT_DIR/pages.list: "url<TAB>file" for the chunks and
// the licences, which the app serves beside main.js.
import { build } from 'esbuild';
import { readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [outDir, configArg] = process.argv.slice(2);
if (!outDir || !configArg) {
  console.error('usage: bundle-pages.mjs OUT_DIR CONFIG_JS');
  process.exit(2);
}
const configJs = resolve(configArg);
const ui = fileURLToPath(new URL('../ui/', import.meta.url));

// The pages import the shared modules by their served path; the settings module is generated.
const generated = join(ui, 'shared/config.js');
const servedPaths = {
  name: 'served-paths',
  setup(b) {
    b.onResolve({ filter: /^\/|config\.js$/ }, ({ path, resolveDir, kind }) => {
      if (kind === 'entry-point') return undefined;
      const file = path.startsWith('/') ? join(ui, path) : resolve(resolveDir, path);
      return { path: file === generated ? configJs : file };
    });
  },
};

const common = {
  bundle: true,
  format: 'esm',
  charset: 'utf8',
  legalComments: 'none',
  logLevel: 'warning',
  metafile: true,
  plugins: [servedPaths],
};

await rm(join(outDir, 'chunks'), { recursive: true, force: true });
const main = await build({
  ...common,
  entryPoints: { main: `${ui}main/js/main.js` },
  outdir: outDir,
  splitting: true,
  chunkNames: 'chunks/[name]-[hash]',
});
const agent = await build({ ...common, entryPoints: [`${ui}runner/agent/main.js`], outfile: join(outDir, 'agent.js') });

// The package folders the bundles took code from, each with its licence files.
async function licenses(metafiles) {
  const root = resolve(ui, '..');
  const folders = new Set();
  for (const { inputs } of metafiles) {
    for (const input of Object.keys(inputs)) {
      const m = /^(.*node_modules\/(?:@[^/]+\/)?[^/]+)\//.exec(relative(root, resolve(input)));
      if (m) folders.add(m[1]);
    }
  }
  const parts = [];
  for (const folder of [...folders].sort()) {
    const { name, version } = JSON.parse(await readFile(join(root, folder, 'package.json'), 'utf8'));
    const files = (await readdir(join(root, folder))).filter((f) => /^(licen[cs]e|copying)/i.test(f)).sort();
    if (!files.length) throw new Error(`${name} has no licence file`);
    const texts = await Promise.all(files.map((f) => readFile(join(root, folder, f), 'utf8')));
    parts.push(`${name} ${version}\n\n${texts.join('\n')}`);
  }
  return parts.join(`\n${'-'.repeat(72)}\n\n`);
}

await writeFile(join(outDir, 'licenses.txt'), await licenses([main.metafile, agent.metafile]));
const chunks = Object.keys(main.metafile.outputs).map((file) => relative(outDir, resolve(file)))
  .filter((file) => file.startsWith('chunks/'));
const served = [...chunks.map((file) => [`/js/${file}`, file]), ['/licenses.txt', 'licenses.txt']];
await writeFile(join(outDir, 'pages.list'), served.map(([url, file]) => `${url}\t${resolve(outDir, file)}\n`).join(''));
