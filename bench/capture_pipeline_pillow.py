"""The same work through Pillow: RGBA to RGB, BILINEAR downscale to 1280 wide, JPEG
quality 72, Base64.   python3 capture_pipeline_pillow.py DIR ITERATIONS"""
import base64
import io
import json
import sys
import time

from PIL import Image

SIZES = [(2880, 1800), (5120, 2880), (1920, 1080)]
WARM_UP = 3


def main(directory, iterations):
    for w, h in SIZES:
        with open(f"{directory}/{w}x{h}.rgba", "rb") as f:
            raw = f.read()
        out_h = max(1, int(h * 1280 / w + 0.5)) if w > 1280 else h
        out_w = min(w, 1280)
        ms, size = [], 0
        for i in range(WARM_UP + iterations):
            t0 = time.perf_counter()
            img = Image.frombuffer("RGBA", (w, h), raw, "raw", "RGBA", 0, 1).convert("RGB")
            img = img.resize((out_w, out_h), Image.BILINEAR)
            buf = io.BytesIO()
            img.save(buf, "JPEG", quality=72)
            base64.b64encode(buf.getvalue())
            t1 = time.perf_counter()
            if i >= WARM_UP:
                ms.append((t1 - t0) * 1000)
            size = buf.tell()
        print(json.dumps({"tool": "pillow", "frame": f"{w}x{h}", "jpeg_bytes": size, "ms": ms}), flush=True)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
