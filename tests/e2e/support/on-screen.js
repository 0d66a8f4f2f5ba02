// Whether the screen shows what a page has drawn. A busy machine may leave a web view showing an
// older frame, or none at all, for seconds after its page changed; a screenshot of the desktop
// says what the page shows only once the window's pixels match the page's own snapshot.
import { execFileSync } from 'node:child_process';
import sharp from 'sharp';
import { windowInfo } from './x11.js';
import { waitFor } from './wait.js';

// Slack for what the two ways of drawing may do differently: smoothing at glyph edges, a caret,
// a spinner's turn between the two pictures.
const CHANNEL_SLACK = 24;
const PIXEL_SLACK = 0.01;

function grabWindow(id) {
  const { width, height } = windowInfo(id);
  const data = execFileSync('import', ['-window', id, '-depth', '8', 'rgb:-'],
    { maxBuffer: width * height * 3 + 4096 });
  return { width, height, data };
}

// WebKit answers a screenshot only after the page next draws, and a page at rest may not draw
// again for as long as nothing changes in it: while the request waits, the page is asked to draw
// a pixel that is all but transparent, for one frame.
const NUDGE = `const dot = document.createElement('div');
  dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;background:rgba(0,0,0,0.01);pointer-events:none';
  document.documentElement.append(dot);
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  dot.remove();
  return true;`;
const SNAPSHOT_LIMIT = 20000;

async function pageSnapshot(driver) {
  let answered = false;
  const taken = driver.request('GET', `/session/${driver.session}/screenshot`, undefined,
    { timeout: SNAPSHOT_LIMIT, tries: 1 });
  taken.then(() => { answered = true; }, () => { answered = true; });
  for (let i = 0; !answered && i < SNAPSHOT_LIMIT / 250; i += 1) {
    await Promise.race([driver.run(NUDGE).catch(() => {}), new Promise((r) => setTimeout(r, 250))]);
    await Promise.race([taken.catch(() => {}), new Promise((r) => setTimeout(r, 250))]);
  }
  const png = Buffer.from(await taken, 'base64');
  const { data, info } = await sharp(png).removeAlpha().raw().toBuffer({ resolveWithObject: true });
  return { width: info.width, height: info.height, data };
}

// The share of pixels that differ between two RGB pictures; 1 when their sizes differ.
export function mismatch(a, b) {
  if (a.width !== b.width || a.height !== b.height || a.data.length !== b.data.length) return 1;
  let differing = 0;
  for (let i = 0; i < a.data.length; i += 3) {
    if (Math.abs(a.data[i] - b.data[i]) > CHANNEL_SLACK
      || Math.abs(a.data[i + 1] - b.data[i + 1]) > CHANNEL_SLACK
      || Math.abs(a.data[i + 2] - b.data[i + 2]) > CHANNEL_SLACK) differing += 1;
  }
  return differing / (a.data.length / 3);
}

// A picture of one colour: a web view that has drawn nothing yet (its snapshot is as empty).
const empty = (p) => mismatch(p, { ...p, data: Buffer.alloc(p.data.length, p.data.subarray(0, 3)) }) < PIXEL_SLACK;

// Waits until the X window `windowId` shows what the driver's current page has drawn, and that is
// not an empty page. The snapshot is taken first, so the window is read no earlier than the page
// was.
export async function untilOnScreen(driver, windowId, { timeout = 120000, what = 'the window to show its page' } = {}) {
  let last = 1;
  try {
    await waitFor(async () => {
      const drawn = await pageSnapshot(driver);
      const shown = grabWindow(windowId);
      last = mismatch(drawn, shown);
      return last < PIXEL_SLACK && !empty(shown);
    }, { timeout, interval: 250, what });
  } catch (e) {
    throw new Error(`${e.message} (${(last * 100).toFixed(1)}% of the pixels differ)`);
  }
}
