// Joins each page's module graph into one file at build time, so a page loads with one request
// instead of forty; the sources stay plain modules for the tests.
//   node scripts/bundle-pages.mjs OUT_DIR CONFIG_JS
import { build } from 'esbuild';
import { join, resolve } from 'node:path';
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

await build({
  entryPoints: { main: `${ui}main/js/main.js`, agent: `${ui}runner/agent/main.js` },
  outdir: outDir,
  bundle: true,
  format: 'esm',
  charset: 'utf8',
  legalComments: 'none',
  logLevel: 'warning',
  plugins: [servedPaths],
});
