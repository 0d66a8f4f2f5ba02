// The capture in the confirmation dialog: around the action's point, enlarged, with the point
// circled; the whole capture for an action without a point.

// The part shown around a point, in capture pixels, and the canvas pixels each one takes. The
// dialog shows the canvas about 500 points wide, so names on buttons come out about twice the
// size they have in the capture: enough to read, even from a capture scaled down from the screen.
export const ZOOM = { w: 240, h: 120, scale: 2 };
const RING = { radius: 30, width: 4, colour: '#f26a1b' };

// The part of a w × h capture shown around (x, y): centred on the point where the capture
// allows, else moved inside it; never larger than the capture.
export function zoomBox(w, h, x, y) {
  const sw = Math.min(ZOOM.w, w);
  const sh = Math.min(ZOOM.h, h);
  const inside = (v, room) => Math.round(Math.min(Math.max(v, 0), room));
  return { sx: inside(x - sw / 2, w - sw), sy: inside(y - sh / 2, h - sh), sw, sh };
}

function ring(g, x, y) {
  g.beginPath();
  g.arc(x, y, RING.radius, 0, 2 * Math.PI);
  g.lineWidth = RING.width;
  g.strokeStyle = RING.colour;
  g.stroke();
}

export async function drawShot(cv, shot) {
  const g = cv.getContext('2d');
  cv.width = cv.width; // clears what an earlier dialog left
  const img = new Image();
  img.src = `data:image/jpeg;base64,${shot.jpeg}`;
  try {
    await img.decode();
  } catch {
    return; // the question is asked all the same, without a picture
  }
  const { w, h, a } = shot;
  if (typeof a?.x !== 'number' || typeof a?.y !== 'number') {
    cv.width = w;
    cv.height = h;
    g.drawImage(img, 0, 0, w, h);
    return;
  }
  const { sx, sy, sw, sh } = zoomBox(w, h, a.x, a.y);
  cv.width = sw * ZOOM.scale;
  cv.height = sh * ZOOM.scale;
  g.imageSmoothingQuality = 'high';
  // Action points are in the capture's pixels, whatever size the picture itself came in.
  const fx = img.naturalWidth / w;
  const fy = img.naturalHeight / h;
  g.drawImage(img, sx * fx, sy * fy, sw * fx, sh * fy, 0, 0, cv.width, cv.height);
  ring(g, (a.x - sx) * ZOOM.scale, (a.y - sy) * ZOOM.scale);
}
