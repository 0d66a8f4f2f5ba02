// Syntax colours for fenced code: highlight.js's core and the languages replies use most, each
// fetched when a block of it first appears. The literal imports let the bundler find them.
import { boundedCache } from './bounded-cache.js';
import { lazyModule } from './lazy-module.js';

const LANGUAGES = {
  bash: () => import('highlight.js/lib/languages/bash'),
  c: () => import('highlight.js/lib/languages/c'),
  cpp: () => import('highlight.js/lib/languages/cpp'),
  csharp: () => import('highlight.js/lib/languages/csharp'),
  css: () => import('highlight.js/lib/languages/css'),
  diff: () => import('highlight.js/lib/languages/diff'),
  go: () => import('highlight.js/lib/languages/go'),
  java: () => import('highlight.js/lib/languages/java'),
  javascript: () => import('highlight.js/lib/languages/javascript'),
  json: () => import('highlight.js/lib/languages/json'),
  kotlin: () => import('highlight.js/lib/languages/kotlin'),
  markdown: () => import('highlight.js/lib/languages/markdown'),
  php: () => import('highlight.js/lib/languages/php'),
  python: () => import('highlight.js/lib/languages/python'),
  ruby: () => import('highlight.js/lib/languages/ruby'),
  rust: () => import('highlight.js/lib/languages/rust'),
  sql: () => import('highlight.js/lib/languages/sql'),
  swift: () => import('highlight.js/lib/languages/swift'),
  typescript: () => import('highlight.js/lib/languages/typescript'),
  xml: () => import('highlight.js/lib/languages/xml'),
  yaml: () => import('highlight.js/lib/languages/yaml'),
};

const ALIASES = {
  sh: 'bash', shell: 'bash', zsh: 'bash', console: 'bash', h: 'c', 'c++': 'cpp', cc: 'cpp',
  hpp: 'cpp', cs: 'csharp', 'c#': 'csharp', golang: 'go', js: 'javascript', jsx: 'javascript',
  mjs: 'javascript', kt: 'kotlin', md: 'markdown', py: 'python', python3: 'python', rb: 'ruby',
  rs: 'rust', ts: 'typescript', tsx: 'typescript', html: 'xml', svg: 'xml', yml: 'yaml',
};

// Each getter answers highlight.js once its language is registered.
const languages = Object.fromEntries(Object.entries(LANGUAGES).map(([name, load]) =>
  [name, lazyModule(async () => {
    const [{ default: hljs }, language] = await Promise.all([import('highlight.js/lib/core'), load()]);
    hljs.registerLanguage(name, language.default);
    return hljs;
  })]));

const cached = boundedCache(200);

// The highlighted markup of `code` (escaped by highlight.js), or null while the language loads
// or when it is not one of ours.
export function highlight(code, name) {
  const language = ALIASES[name] ?? name;
  const hljs = Object.hasOwn(languages, language) ? languages[language]() : undefined;
  if (!hljs) return null;
  return cached(`${language}\n${code}`, () => hljs.highlight(code, { language, ignoreIllegals: true }).value);
}
