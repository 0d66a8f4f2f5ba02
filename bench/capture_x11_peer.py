# The same work done by Pillow: grab the screen (XCB), BILINEAR resize to 1280 wide, JPEG at
# quality 72, Base64. Prints one time in milliseconds per line. Run by bench/capture_x11.sh.
import base64
import io
import sys
import time

from PIL import Image, ImageGrab

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 20
for i in range(-2, runs):
    t0 = time.perf_counter()
    shot = ImageGrab.grab()
    w, h = shot.size
    small = shot.resize((1280, max(1, round(h * 1280 / w))), Image.BILINEAR) if w > 1280 else shot
    out = io.BytesIO()
    small.save(out, "JPEG", quality=72)
    base64.b64encode(out.getvalue())
    t1 = time.perf_counter()
    if i >= 0:
        print(f"{(t1 - t0) * 1000:.3f}")
