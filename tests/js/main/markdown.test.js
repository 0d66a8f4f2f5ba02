import { test } from 'node:test';
import assert from 'node:assert/strict';
import { md } from '../../../ui/main/js/markdown.js';

const cases = [
  ['fence with a language line', 'پیش\n```js\nif (a < b) x = "y";\n```\nپس',
    '<p>پیش</p><pre><code>if (a &lt; b) x = &quot;y&quot;;\n</code></pre><p>پس</p>'],
  ['fence whose first line is not a language name keeps it', '```\nlet a;\n```',
    '<pre><code>let a;\n</code></pre>'],
  ['language line with a space is code', '```two words\nx\n```',
    '<pre><code>two words\nx\n</code></pre>'],
  ['unclosed fence turns the rest into code', 'متن\n```py\nprint(1)\n\n- not a list\n**b**',
    '<p>متن</p><pre><code>print(1)\n\n- not a list\n**b**</code></pre>'],
  ['mixed numbers with Persian digits, then a bullet', '1. یک\n2) دو\n۳. سه\n- نقطه',
    '<ol><li>یک</li><li>دو</li><li>سه</li></ol><ul><li>نقطه</li></ul>'],
  ['bullets of every kind, indented', '  - a\n* b\n•   c',
    '<ul><li>a</li><li>b</li><li>c</li></ul>'],
  ['a paragraph is emitted before a list and a list closes at prose', 'p1\np2\n- x\nq',
    '<p>p1<br>p2</p><ul><li>x</li></ul><p>q</p>'],
  ['one to four # make a level-4 heading', '# a\n#### b', '<h4>a</h4><h4>b</h4>'],
  ['five # is a paragraph', '##### نه', '<p>##### نه</p>'],
  ['# directly followed by text is a paragraph', '#text', '<p>#text</p>'],
  ['a heading ends the pending paragraph', 'x\n## h\ny', '<p>x</p><h4>h</h4><p>y</p>'],
  ['blank lines separate paragraphs', 'a\n  \nb', '<p>a</p><p>b</p>'],
  ['markup characters are shown as text', '<img src=x onerror="alert(1)"> & \'q\'',
    '<p>&lt;img src=x onerror=&quot;alert(1)&quot;&gt; &amp; &#39;q&#39;</p>'],
  ['markup in a list item and a heading is text too', '- <b>\n# <i>',
    '<ul><li>&lt;b&gt;</li></ul><h4>&lt;i&gt;</h4>'],
  ['bold inside inline code', 'x `a **b** c` y', '<p>x <code>a <b>b</b> c</code> y</p>'],
  ['inline rules in items and headings', '- `c` **b**\n# **h**',
    '<ul><li><code>c</code> <b>b</b></li></ul><h4><b>h</b></h4>'],
  ['a lone backtick or star stays', 'a ` b * c', '<p>a ` b * c</p>'],
  ['empty text', '', ''],
];

test('md renders the reply subset, escaping first', async (t) => {
  for (const [name, input, want] of cases) {
    await t.test(name, () => assert.equal(md(input), want));
  }
});

test('every kind of line ending renders as a line feed does', async (t) => {
  const lf = '# سرفصل\n- یک\n- دو\n1. اول\n2) دوم\nمتن\nادامه\n\n```js\nlet a;\nlet b;\n```';
  for (const [name, end] of [['CR LF', '\r\n'], ['lone CR', '\r'], ['line separator', '\u2028'],
    ['paragraph separator', '\u2029']]) {
    await t.test(name, () => {
      const html = md(lf.replaceAll('\n', end));
      assert.equal(html, md(lf));
      assert.doesNotMatch(html, /[\r\u2028\u2029]/);
    });
  }
  assert.equal(md(lf), '<h4>سرفصل</h4><ul><li>یک</li><li>دو</li></ul><ol><li>اول</li><li>دوم</li></ol>'
    + '<p>متن<br>ادامه</p><pre><code>let a;\nlet b;\n</code></pre>');
});
