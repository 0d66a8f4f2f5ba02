/* The same work through libvips' C API: alpha dropped first, triangle ("linear") downscale
 * to 1280 wide, JPEG quality 72 with libvips' other defaults, Base64 (GLib's).
 *   capture_pipeline_vips DIR ITERATIONS THREADS */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <vips/vips.h>

/* The frame sizes, in the order the frames are read and reported, each from DIR/WxH.rgba. */
static const int sizes[][2] = {{2880, 1800}, {5120, 2880}, {1920, 1080}};
/* Iterations run before the timed ones; their times are not printed. */
enum { warm_up = 3 };

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Runs the whole pipeline once on the raw RGBA frame and stores the JPEG's size; returns nonzero
   on any failure. */
static int encode(const void* raw, size_t bytes, int w, int h, size_t* jpeg_bytes) {
    const int out_w = w > 1280 ? 1280 : w;
    /* Frames wider than 1280 are scaled to 1280 wide keeping the aspect, rounded: 2880x1800 gives
       800 rows, 5120x2880 and 1920x1080 give 720. */
    int out_h = w > 1280 ? (int)(h * 1280.0 / w + 0.5) : h;
    if (out_h < 1) out_h = 1;
    VipsImage* in = vips_image_new_from_memory(raw, bytes, w, h, 4, VIPS_FORMAT_UCHAR);
    VipsImage *rgb = NULL, *small = NULL;
    void* jpeg = NULL;
    size_t size = 0;
    /* Each step runs only if the one before succeeded, so after a failure the later images stay
       NULL and the cleanup below skips them. */
    int failed = !in || vips_extract_band(in, &rgb, 0, "n", 3, NULL) ||
                 vips_resize(rgb, &small, (double)out_w / w, "vscale", (double)out_h / h, "kernel", VIPS_KERNEL_LINEAR,
                             NULL) ||
                 vips_jpegsave_buffer(small, &jpeg, &size, "Q", 72, NULL);
    if (!failed) {
        /* The Base64 text is made only to time it and is freed at once. */
        gchar* text = g_base64_encode(jpeg, size);
        failed = text == NULL;
        g_free(text);
        *jpeg_bytes = size;
    }
    g_free(jpeg);
    if (small) g_object_unref(small);
    if (rgb) g_object_unref(rgb);
    if (in) g_object_unref(in);
    return failed;
}

int main(int argc, char** argv) {
    if (argc != 4 || VIPS_INIT(argv[0])) {
        fprintf(stderr, "usage: %s DIR ITERATIONS THREADS\n", argv[0]);
        return 2;
    }
    const int iterations = atoi(argv[2]);
    const int threads = atoi(argv[3]);
    vips_concurrency_set(threads);
    /* With no operation cache, each iteration recomputes its result instead of reusing one from
       the iteration before. */
    vips_cache_set_max(0);
    for (size_t s = 0; s < sizeof sizes / sizeof sizes[0]; ++s) {
        const int w = sizes[s][0], h = sizes[s][1];
        char path[4096];
        snprintf(path, sizeof path, "%s/%dx%d.rgba", argv[1], w, h);
        gchar* raw = NULL;
        gsize bytes = 0;
        if (!g_file_get_contents(path, &raw, &bytes, NULL)) {
            fprintf(stderr, "cannot read %s\n", path);
            return 1;
        }
        /* The line is opened before timing and closed once the JPEG size and the times are known. */
        printf("{\"tool\":\"vips-%dt\",\"frame\":\"%dx%d\",\"jpeg_bytes\":", threads, w, h);
        size_t jpeg_bytes = 0;
        GString* times = g_string_new(NULL);
        for (int i = 0; i < warm_up + iterations; ++i) {
            const double t0 = now_ms();
            if (encode(raw, bytes, w, h, &jpeg_bytes)) {
                fprintf(stderr, "%s\n", vips_error_buffer());
                return 1;
            }
            const double t1 = now_ms();
            if (i >= warm_up) g_string_append_printf(times, "%s%.4f", times->len ? "," : "", t1 - t0);
        }
        printf("%zu,\"ms\":[%s]}\n", jpeg_bytes, times->str);
        fflush(stdout);
        g_string_free(times, TRUE);
        g_free(raw);
    }
    vips_shutdown();
    return 0;
}
