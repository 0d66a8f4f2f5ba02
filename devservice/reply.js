// The chat answer: Persian markdown with paragraphs, a list, inline code and a code block, cut
// into many small pieces the way a real model streams them.

export function chatReply(messages, model) {
  const last = [...messages].reverse().find((m) => m.role === 'user');
  const asked = [...(last?.content ?? '')].slice(0, 80).join('').replaceAll('\n', ' ');
  return [
    `سلام! پیامت را گرفتم: «${asked}»`,
    '',
    `این پاسخ را سرویس آزمایشی با مدل \`${model}\` ساخته است تا **تاروین** بدون اینترنت هم امتحان شود. چند نکته:`,
    '',
    '- پاسخ تکه‌تکه می‌رسد و هر تکه بی‌درنگ نشان داده می‌شود؛',
    '- نوشته‌ی درون‌خطی مثل `npm test` هم در آن هست؛',
    `- تعداد پیام‌هایی که فرستادی: ${messages.length}.`,
    '',
    'یک نمونه کد:',
    '',
    '```js',
    "const salam = 'سلام دنیا';",
    'console.log(salam);',
    '```',
    '',
    'اگر سؤال دیگری داری، بپرس.',
  ].join('\n');
}

// Pieces of 1 to 6 characters (never splitting a character), the same cut for the same text.
export function pieces(text) {
  const chars = [...text];
  const out = [];
  let seed = chars.length;
  for (let i = 0; i < chars.length;) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    const n = 1 + (seed % 6);
    out.push(chars.slice(i, i + n).join(''));
    i += n;
  }
  return out;
}
