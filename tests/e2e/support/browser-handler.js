// The person's web browser, for the sign-in journey: the desktop's handler of http links. The
// app's open_url reaches it through the system opener (GIO); it opens the link in Chromium,
// presses "وصل کن" on the connect page, and appends what it saw to the file named by
// TARVIN_BROWSER_RECORD, one JSON line per link.
//   node browser-handler.js URL
import { appendFileSync } from 'node:fs';
import { chromium } from 'playwright-core';

const ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const [url] = process.argv.slice(2);
const note = (fields) => appendFileSync(process.env.TARVIN_BROWSER_RECORD, `${JSON.stringify({ pid: process.pid, url, ...fields })}\n`);

note({ opened: true });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ARGS });
try {
  const page = await browser.newPage();
  await page.goto(url);
  const code = (await page.textContent('#code')).trim();
  await page.click('#connect');
  await page.waitForSelector('text=وصل شد');
  note({ code, pressed: true });
} catch (e) {
  note({ error: String(e) });
} finally {
  await browser.close();
}
