// The version record and the service's own pages opened in the person's browser.
import { escapeHtml, sendHtml } from '../http.js';

export function page(title, content) {
  return `<!doctype html>
<html lang="fa" dir="rtl">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)} · تاروین</title>
<style>
  body { font-family: Vazirmatn, Tahoma, sans-serif; background: #f6f5fb; color: #1d1b2c;
         max-width: 40rem; margin: 3rem auto; padding: 0 1rem; line-height: 1.8; }
  .code { font: bold 2.5rem monospace; letter-spacing: .3em; direction: ltr; text-align: center; }
  button, .button { font: inherit; padding: .6rem 2rem; border: 0; border-radius: .6rem;
                    background: #5b3df5; color: #fff; cursor: pointer; text-decoration: none; }
  nav a { margin-left: 1rem; }
</style>
</head>
<body>
<nav><a href="/">تاروین</a><a href="/app/credits">اعتبار</a><a href="/download">دانلود</a></nav>
${content}
</body>
</html>
`;
}

export const siteRoutes = [
  {
    method: 'GET', path: '/api/v1/desktop/version',
    handle: (ctx) => ({ latest: ctx.store.config.latest_version }),
  },
  {
    method: 'GET', path: '/',
    handle: (ctx) => sendHtml(ctx.req, ctx.res, 200, page('خانه', `<h1>تاروین</h1>
<p>این نسخه‌ی آزمایشی سرویس تاروین است که روی همین کامپیوتر اجرا می‌شود.</p>`)),
  },
  {
    method: 'GET', path: '/app/credits',
    handle: (ctx) => sendHtml(ctx.req, ctx.res, 200, page('خرید اعتبار', `<h1>خرید اعتبار</h1>
<p>در سرویس آزمایشی خریدی انجام نمی‌شود؛ اعتبار را آزمون‌ها تنظیم می‌کنند.</p>`)),
  },
  {
    method: 'GET', path: '/download',
    handle: (ctx) => sendHtml(ctx.req, ctx.res, 200, page('دانلود', `<h1>دانلود تاروین دسکتاپ</h1>
<p>تازه‌ترین نسخه: <b id="latest">${escapeHtml(ctx.store.config.latest_version)}</b></p>`)),
  },
];
