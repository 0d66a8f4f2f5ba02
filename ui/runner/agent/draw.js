// The capture in the confirmation dialog, with the action's point circled.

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
  cv.width = w;
  cv.height = h;
  g.drawImage(img, 0, 0, w, h);
  if (typeof a?.x !== 'number') return;
  g.beginPath();
  g.arc(a.x, a.y, Math.max(18, w / 45), 0, 2 * Math.PI);
  g.lineWidth = Math.max(3, w / 300);
  g.strokeStyle = '#f26a1b';
  g.stroke();
}
