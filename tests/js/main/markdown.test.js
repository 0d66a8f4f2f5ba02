import { test } from 'node:test';
import assert from 'node:assert/strict';
import { md, mdDrawing } from '../../../ui/main/js/markdown.js';

// A fenced block as the renderer draws it while its language is not highlighted.
const block = (code, label = '') => '<div class="code-block" dir="ltr"><div class="code-head">'
  + `${label ? `<span class="code-lang">${label}</span>` : ''}<button type="button" class="code-copy">کپی</button>`
  + `</div><pre dir="ltr"><code${label ? ` class="language-${label.toLowerCase()}"` : ''}>${code}</code></pre></div>`;

const cases = [
  ['fence with a language line', 'پیش\n```txt\nif (a < b) x = "y";\n```\nپس',
    `<p dir="auto">پیش</p>\n${block('if (a &lt; b) x = &quot;y&quot;;\n', 'txt')}<p dir="auto">پس</p>\n`],
  ['fence without a language has no label', '```\nlet a;\n```', block('let a;\n')],
  ['the label is the first word of the info line', '```Two words\nx\n```', block('x\n', 'Two')],
  ['a language name with markup characters is text', '```<b>"\nx\n```',
    '<div class="code-block" dir="ltr"><div class="code-head"><span class="code-lang">&lt;b&gt;&quot;</span>'
    + '<button type="button" class="code-copy">کپی</button></div><pre dir="ltr">'
    + '<code class="language-&lt;b&gt;&quot;">x\n</code></pre></div>'],
  ['unclosed fence turns the rest into code', 'متن\n```txt\nprint(1)\n\n- not a list\n**b**',
    `<p dir="auto">متن</p>\n${block('print(1)\n\n- not a list\n**b**', 'txt')}`],
  ['numbered and bulleted lists take the direction of their items', '1. یک\n2. دو\n\n- نقطه',
    '<ol dir="rtl">\n<li dir="rtl">یک</li>\n<li dir="rtl">دو</li>\n</ol>\n<ul dir="rtl">\n<li dir="rtl">نقطه</li>\n</ul>\n'],
  ['each list item has its own direction', '- one\n- دو',
    '<ul dir="ltr">\n<li dir="ltr">one</li>\n<li dir="rtl">دو</li>\n</ul>\n'],
  ['a paragraph keeps its line breaks and ends before a list', 'p1\np2\n- x\n\nq',
    '<p dir="auto">p1<br>\np2</p>\n<ul dir="ltr">\n<li dir="ltr">x</li>\n</ul>\n<p dir="auto">q</p>\n'],
  ['headings keep their level', '# a\n#### b', '<h1 dir="auto">a</h1>\n<h4 dir="auto">b</h4>\n'],
  ['seven # is a paragraph', '####### نه', '<p dir="auto">####### نه</p>\n'],
  ['# directly followed by text is a paragraph', '#text', '<p dir="auto">#text</p>\n'],
  ['blank lines separate paragraphs', 'a\n  \nb', '<p dir="auto">a</p>\n<p dir="auto">b</p>\n'],
  ['markup characters are shown as text', '<img src=x onerror="alert(1)"> & \'q\'',
    '<p dir="auto">&lt;img src=x onerror=&quot;alert(1)&quot;&gt; &amp; \'q\'</p>\n'],
  ['markup in a list item and a heading is text too', '- <b>\n\n# <i>',
    '<ul dir="ltr">\n<li dir="ltr">&lt;b&gt;</li>\n</ul>\n<h1 dir="auto">&lt;i&gt;</h1>\n'],
  ['inline code is left-to-right and keeps its stars', 'سلام `a **b** c` دنیا',
    '<p dir="auto">سلام <code dir="ltr">a **b** c</code> دنیا</p>\n'],
  ['a lone backtick or star stays', 'a ` b * c', '<p dir="auto">a ` b * c</p>\n'],
  ['links of unsafe schemes stay text; web links and bare addresses are links',
    '[x](javascript:alert(1)) [y](JAVASCRIPT:alert(1)) <javascript:alert(1)> [z](https://example.com/a?b=1&c=2) www.example.org',
    '<p dir="auto">[x](javascript:alert(1)) [y](JAVASCRIPT:alert(1)) &lt;javascript:alert(1)&gt; '
    + '<a href="https://example.com/a?b=1&amp;c=2">z</a> <a href="http://www.example.org">www.example.org</a></p>\n'],
  ['a picture is never loaded: its link stays', '![p](https://example.com/x.png)',
    '<p dir="auto">!<a href="https://example.com/x.png">p</a></p>\n'],
  ['a table with its cells, markup in a cell as text', '| a | ب |\n|---|---|\n| `c` | <i> |',
    '<table dir="ltr">\n<thead>\n<tr>\n<th dir="auto">a</th>\n<th dir="auto">ب</th>\n</tr>\n</thead>\n<tbody>\n'
    + '<tr>\n<td dir="auto"><code dir="ltr">c</code></td>\n<td dir="auto">&lt;i&gt;</td>\n</tr>\n</tbody>\n</table>\n'],
  ['a quote takes the direction of its text', '> نقل\n> quote',
    '<blockquote dir="rtl">\n<p dir="auto">نقل<br>\nquote</p>\n</blockquote>\n'],
  ['empty text', '', ''],
];

test('md renders reply markdown, every text of the reply escaped', async (t) => {
  for (const [name, input, want] of cases) {
    await t.test(name, () => assert.equal(md(input), want));
  }
});

test('the reply takes the direction of its first strong letter, code and formulas aside', async (t) => {
  for (const [input, want] of [
    ['Hello! Can you fix my Python code? مرسی!', 'ltr'],
    ['این را با Python بنویس.', 'rtl'],
    ['`npm install` را اجرا کن', 'rtl'],
    ['```\nprint("سلام")\n```\nHi', 'ltr'],
    ['$x^2$ یعنی توان دو', 'rtl'],
    ['- ۱۲ apples', 'ltr'],
    ['123 !?', null],
  ]) {
    await t.test(input, () => {
      const env = {};
      md(input, env);
      assert.equal(env.dir, want);
    });
  }
});

test('fenced code in a language of ours is highlighted once the language has come', async () => {
  const text = '```Python\nprint("<b>")\n```';
  const deadline = Date.now() + 10000;
  let html = md(text);
  while (!html.includes('hljs-') && Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 20));
    html = md(text);
  }
  assert.match(html, /<span class="code-lang">Python<\/span>/);
  assert.match(html, /<span class="hljs-built_in">print<\/span>\(<span class="hljs-string">&quot;&lt;b&gt;&quot;<\/span>\)/);
});

test('every kind of line ending renders as a line feed does', async (t) => {
  const lf = '# سرفصل\n- یک\n- دو\n\n1. اول\n2. دوم\n\nمتن\nادامه\n\n```txt\nlet a;\nlet b;\n```';
  for (const [name, end] of [['CR LF', '\r\n'], ['lone CR', '\r'], ['line separator', '\u2028'],
    ['paragraph separator', '\u2029']]) {
    await t.test(name, () => {
      const html = md(lf.replaceAll('\n', end));
      assert.equal(html, md(lf));
      assert.doesNotMatch(html, /[\r\u2028\u2029]/);
    });
  }
  assert.equal(md(lf), '<h1 dir="auto">سرفصل</h1>\n<ul dir="rtl">\n<li dir="rtl">یک</li>\n<li dir="rtl">دو</li>\n</ul>\n'
    + '<ol dir="rtl">\n<li dir="rtl">اول</li>\n<li dir="rtl">دوم</li>\n</ol>\n<p dir="auto">متن<br>\nادامه</p>\n'
    + block('let a;\nlet b;\n', 'txt'));
});

// Texts whose later lines change how earlier ones read: a setext underline, a list made loose,
// lazy lines, a fence closed late, a table growing, a quote, a link reference defined at the end.
const GROWING = [
  'سلام\n\nFoo\n---\n\n- a\n- b\n\n- c\nlazy\n\n> quote\nmore\n\n```js\nlet a = 1;\n\nlet b;\n```\n\nپایان',
  '| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\n1. one\n2. two\n\n   indented\n\n$$\nx^2\n$$\n\nend $y$ here',
  'See [the docs][d] and [that][d].\n\nMore text.\n\n[d]: https://example.com/docs\n',
  'Title\n=====\n\n    code block\n    more\n\n* * *\n\ntext\n',
];

test('a reply drawn piece by piece ends, at every piece, as the same text drawn at once', () => {
  for (const text of GROWING) {
    let drawing = null;
    for (let end = 1; end <= text.length; end += 1 + (end % 5)) {
      const prefix = text.slice(0, end);
      drawing = mdDrawing(prefix, drawing);
      const whole = mdDrawing(prefix);
      assert.deepEqual([drawing.blocks, drawing.dir], [whole.blocks, whole.dir], JSON.stringify(prefix));
    }
    assert.deepEqual(mdDrawing(text, drawing).blocks, mdDrawing(text).blocks);
  }
});
