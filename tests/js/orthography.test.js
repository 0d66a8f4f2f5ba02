// Persian spelling of every text a person can see: the pages, the host's and computer control's
// error texts and the stand-in service's replies and pages. The files themselves are scanned, so a
// text added later is held to the same rules. Each rule finds one common way the zero-width
// non-joiner (U+200C) goes missing; words the rules would take wrongly are named beside them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { extname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const SCANNED = ['ui', 'host', 'control', 'devservice'];
const TEXT_FILES = new Set(['.js', '.html', '.css', '.cpp', '.h', '.in']);
const ZWNJ = '\u200c';

// Letters (with their marks) and the non-joiner; punctuation and digits end a word.
const WORD = /[\u0621-\u065f\u0670-\u06d3\u06fa-\u06ff\u200c]+/g;

// Verb stems the texts use after می/نمی (and a verb's own prefix: برمی‌گردم). A present stem always carries a personal ending there;
// a past stem may stand alone (می‌کرد). So «میدان», «میگو», «میز», «مینا» and «نمیرد» are words of
// their own, not verbs missing the non-joiner.
const PRESENT = ['کن', 'شو', 'ده', 'بین', 'آی', 'خواه', 'توان', 'دان', 'رو', 'گیر', 'زن', 'مان', 'پرس',
  'گرد', 'خور', 'شناس', 'رس', 'نویس', 'فرست', 'خوان', 'ساز', 'کش', 'بر', 'آور', 'یاب', 'پذیر', 'گذار',
  'گوی', 'بند', 'دار', 'افت'];
const PAST = ['کرد', 'شد', 'داد', 'رفت', 'آمد', 'خواست', 'توانست', 'دانست', 'گرفت', 'زد', 'ماند',
  'پرسید', 'دید', 'گفت', 'نوشت', 'فرستاد', 'رسید', 'خورد', 'کشید', 'آورد', 'افتاد', 'بود'];
const ENDINGS = ['م', 'ی', 'د', 'یم', 'ید', 'ند'];
const alt = (list) => [...list].sort((a, b) => b.length - a.length).join('|');
const VERB = new RegExp(`^(بر|در|باز|فرا)?(ن?می)((${alt(PRESENT)})(${alt(ENDINGS)})|(${alt(PAST)})(${alt(ENDINGS)})?)$`);

// Words whose final ه is sounded (h), so that ی joins it as any letter does.
const SOUNDED_H_WORDS = new Set(['تهی', 'ناتهی', 'نهی', 'الهی', 'فقهی', 'بدیهی', 'شبیهی', 'توجهی', 'وجهی',
  'دهدهی', 'شانزدهی']);
const SOUNDED_H_ENDS = ['راهی', 'گاهی', 'ماهی', 'خواهی', 'نگاهی', 'سیاهی', 'کوهی', 'گروهی', 'آگاهی',
  'کوتاهی', 'اشتباهی', 'پناهی', 'شاهی', 'تباهی'];
const soundedH = (w) => SOUNDED_H_WORDS.has(w) || SOUNDED_H_ENDS.some((end) => w.endsWith(end));

// Each rule looks at one piece of a word between non-joiners and answers whether it is misspelt.
// ‌ای, ‌ام and ‌اش after ه are left to review: joined, they read the same as a plural ‌ها/‌های
// followed by ی or a pronoun (کتابهای, پیامهام), and as words like «بهای», «ابهام».
const RULES = [
  ['the plural ‌ها/‌های joined to a word ending in ه', (w) => /هها(ی|یی|یم|یت|یش|یمان|یتان|یشان)?$/.test(w),
    ['ساختههای', 'اجازهها', 'پنجرههایی'], ['کارها', 'دانلودها', 'تنهایی']],
  ['the ezafe or ‌ی joined to a silent ه', (w) => w.length > 2 && w.endsWith('هی') && !soundedH(w),
    ['همهی', 'نسخهی', 'صفحهی', 'برنامهی'], ['راهی', 'دانشگاهی', 'کوتاهی', 'ناتهی', 'گاهی']],
  ['‌تر, ‌ترین and ‌اند joined to a silent ه', (w) => /ه(تر|ترین|اند)$/.test(w) && !/^(به|که|مه)(تر|ترین)$/.test(w),
    ['سادهتر', 'تازهترین', 'ساختهاند'], ['بهتر', 'بهترین', 'بیشتر']],
  ['می/نمی joined to the verb', (w) => VERB.test(w),
    ['میآید', 'نمیتوانم', 'میکرد', 'میدهد', 'برمیگردم', 'نمیشود'],
    ['میز', 'مینا', 'میدان', 'میگو', 'نمیرد', 'میکروفون', 'مینیمال', 'میلیون', 'میانه']],
];

const misspelt = (word) => word.split(ZWNJ).flatMap((piece) =>
  RULES.filter(([, wrong]) => wrong(piece)).map(([name]) => name));

function* files(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* files(path);
    else if (TEXT_FILES.has(extname(entry.name))) yield path;
  }
}

test('each rule takes the misspellings and leaves the words it must not touch', async (t) => {
  for (const [name, wrong, caught, spared] of RULES) {
    await t.test(name, () => {
      for (const w of caught) assert.equal(wrong(w), true, `«${w}» is caught`);
      for (const w of spared) assert.equal(wrong(w), false, `«${w}» is left alone`);
    });
  }
  assert.deepEqual(misspelt(`ساخته${ZWNJ}های`), [], 'the spelling with the non-joiner passes');
  assert.deepEqual(misspelt(`برمی${ZWNJ}آید`), []);
});

test('no visible text of the pages, the host or the stand-in misses a non-joiner', () => {
  const found = [];
  let words = 0;
  for (const dir of SCANNED) {
    for (const path of files(join(ROOT, dir))) {
      readFileSync(path, 'utf8').split('\n').forEach((line, i) => {
        for (const [word] of line.matchAll(WORD)) {
          words += 1;
          for (const rule of misspelt(word)) found.push(`${relative(ROOT, path)}:${i + 1} «${word}»: ${rule}`);
        }
      });
    }
  }
  assert.ok(words > 1000, `the scan read the texts (${words} Persian words)`);
  assert.deepEqual(found, []);
});
