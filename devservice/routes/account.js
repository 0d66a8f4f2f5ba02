// The account record, the browser sign-in page and the claim that hands the key to the app.
import { HttpError, escapeHtml, sendHtml } from '../http.js';
import { object, text } from '../validate.js';
import { page } from './site.js';

const STATE = /^[0-9a-f]{64}$/;

function signinState(value) {
  if (!STATE.test(value ?? '')) throw new HttpError(400, 'فیلد «state» باید ۶۴ رقم شانزده‌شانزدهی کوچک باشد.');
  return value;
}

function connectPage(record) {
  const code = escapeHtml(record.code);
  if (record.confirmed) {
    return page('وصل شد', `<h1>وصل شد</h1>
<p>تاروین دسکتاپ به حسابت وصل شد. می‌توانی به برنامه برگردی.</p>
<p>کد: <b class="code">${code}</b></p>`);
  }
  return page('وصل کردن تاروین دسکتاپ', `<h1>وصل کردن تاروین دسکتاپ</h1>
<p>این کد را با کدی که برنامه نشان می‌دهد مقایسه کن:</p>
<p class="code" id="code">${code}</p>
<form method="post" action="/connect/desktop">
  <input type="hidden" name="state" value="${escapeHtml(record.state)}">
  <button type="submit" id="connect">وصل کن</button>
</form>`);
}

export const accountRoutes = [
  {
    method: 'GET', path: '/api/v1/me',
    handle: (ctx) => {
      const account = ctx.auth();
      return { id: account.id, name: account.name, credits: { available: account.credits.available } };
    },
  },
  {
    method: 'POST', path: '/api/v1/desktop/claim',
    handle: (ctx) => {
      const state = signinState(text(object(ctx.body), 'state'));
      const record = ctx.store.signin(state);
      if (!record.confirmed || record.claimed) {
        throw new HttpError(404, 'ورود هنوز در مرورگر تأیید نشده است.');
      }
      record.claimed = true;
      return { key: record.key };
    },
  },
  {
    method: 'GET', path: '/connect/desktop',
    handle: (ctx) => {
      const state = ctx.url.searchParams.get('state');
      if (!STATE.test(state ?? '')) {
        sendHtml(ctx.req, ctx.res, 400, page('نشانی نادرست', '<h1>نشانی ورود درست نیست.</h1><p>از برنامه دوباره «ورود» را بزن.</p>'));
        return;
      }
      sendHtml(ctx.req, ctx.res, 200, connectPage(ctx.store.signin(state)));
    },
  },
  {
    method: 'POST', path: '/connect/desktop',
    handle: (ctx) => {
      const state = ctx.body && typeof ctx.body === 'object' ? ctx.body.state : undefined;
      if (!STATE.test(state ?? '')) {
        sendHtml(ctx.req, ctx.res, 400, page('نشانی نادرست', '<h1>نشانی ورود درست نیست.</h1>'));
        return;
      }
      sendHtml(ctx.req, ctx.res, 200, connectPage(ctx.store.confirmSignin(state)));
    },
  },
];
