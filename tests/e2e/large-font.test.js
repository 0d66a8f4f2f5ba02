// The real app with a doubled system font: WebKit lays the page out in half the CSS pixels, and
// the main page must then fold its side bar into a drawer that still shows the conversations,
// with nothing wider than the window.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { visible } from './support/session.js';
import { closeStage, openStage } from './support/stage.js';
import { waitFor } from './support/wait.js';

let stage;
let app;

before(async () => {
  stage = await openStage('large-font', { env: { GDK_DPI_SCALE: '2' } });
  ({ app } = stage);
});

after(() => closeStage(stage));

// WebDriver's own clicks fail at a page zoom (a person's click works: the drawer opened to one
// from xdotool), so the controls are pressed in the page: what is checked here is the layout.
const press = (css) => app.driver.run('document.querySelector(arguments[0]).click();', css);

test('with a doubled system font the conversations are in a drawer that shows their rows', async () => {
  const view = await app.driver.run('return { w: innerWidth, h: innerHeight };');
  assert.ok(view.w <= 600 && view.h <= 400, `the page is laid out at the larger text: ${JSON.stringify(view)}`);

  await app.driver.run(`const input = document.getElementById('input');
    input.value = 'سلام'; input.dispatchEvent(new Event('input'));`);
  await press('#send');
  await waitFor(() => app.driver.run("return document.querySelectorAll('#msgs .msg.assistant').length === 1"
    + " && !document.getElementById('send').classList.contains('busy')"), { what: 'the reply' });

  assert.equal(await visible(app.driver, '#drawer-btn'), true, 'the side bar folds into a drawer');
  await press('#drawer-btn');
  // The drawer scrolls as a whole: the rows are below its buttons and the search field.
  const rows = await waitFor(() => app.driver.run(`const list = document.getElementById('conv-list');
    const rows = [...list.querySelectorAll('.conv')];
    rows.at(-1)?.scrollIntoView({ block: 'nearest' });
    const shown = rows.map((r) => r.getBoundingClientRect()).filter((r) => r.height >= 20 && r.top >= 0 && r.bottom <= innerHeight + 1);
    return shown.length > 0 && shown.length;`), { what: 'a conversation row in the open drawer' });
  assert.equal(rows, 1);
  const wide = await app.driver.run(`return document.scrollingElement.scrollWidth > innerWidth
    || [...document.querySelectorAll('body *')].some((el) => el.getClientRects().length > 0
      && el.scrollWidth > el.clientWidth + 1 && ['auto', 'scroll'].includes(getComputedStyle(el).overflowX)
      && !el.closest('pre'));`);
  assert.equal(wide, false, 'nothing scrolls sideways');
});
