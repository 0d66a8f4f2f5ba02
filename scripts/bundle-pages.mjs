// Joins each page's module graph into one file at build time, so a page loads with one request
// instead of forty; the sources stay plain modules for the tests.
//   node scripts/bundle-pages.mjs OUT_DIR CONFIG_JS
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';

const [outDir, configJs] = process.argv.slice(2);
if (!outDir || !configJs) {
  console.error('usage: bundle-pages.mjs OUT_DIR CONFIG_JS');
  process.exit(2);
}
const ui = fileURLToPath(new URL('../ui/', import.meta.url));

// The pages import the shared modules by their served path; the settings module is generated.
const servedPaths = {
  name: 'served-paths',
  setup(b) {
    const shared = `${ui}shared`;
    b.onResolve({ filter: /config\.js$/ }, ({ path, resolveDir }) =>
      (path === '/shared/config.js' || (path === './config.js' && resolveDir === shared) ? { path: configJs } : undefined));
    b.onResolve({ filter: /^\/shared\// }, ({ path }) => ({ path: `${ui}${path.slice(1)}` }));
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
