/*
 * Lists the X screen's displays and reads their pixels for ScreenSource. displays() asks RandR 1.5
 * for monitors and falls back to one display covering the whole screen. capture() clips the
 * display to the root window and reads it through a kept ShmFrame while shared memory works,
 * switching to XGetImage for good after the first refusal. A single mutex serialises every public
 * call on the object's connection, so frame_ and shm_ change only under it.
 */
#include "control/platform/x11/x11_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

#include "control/platform/x11/pixel_format.h"
#include "control/platform/x11/x11_handles.h"

namespace tarvin::control::x11 {

// A shared-memory image of one size, attached to the server for as long as it lives.
class ShmFrame {
public:
    // Each failure returns null, and the destructor then undoes only what was set up: the image
    // structure, the mapping, and the server attachment only once attached_ is true.
    static std::unique_ptr<ShmFrame> create(::Display* dpy, int w, int h) {
        auto f = std::unique_ptr<ShmFrame>(new ShmFrame(dpy));
        const int screen = DefaultScreen(dpy);
        f->image_ = XShmCreateImage(dpy, DefaultVisual(dpy, screen), static_cast<unsigned>(DefaultDepth(dpy, screen)),
                                    ZPixmap, nullptr, &f->info_, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (!f->image_) return nullptr;
        // The segment is sized from the image's own row stride, which may be wider than w times
        // the pixel size.
        f->info_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(f->image_->bytes_per_line) * h, IPC_CREAT | 0600);
        if (f->info_.shmid < 0) return nullptr;
        void* at = shmat(f->info_.shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            // The segment was never mapped, so it is removed here; nothing else would free it.
            shmctl(f->info_.shmid, IPC_RMID, nullptr);
            return nullptr;
        }
        f->info_.shmaddr = f->image_->data = static_cast<char*>(at);
        f->info_.readOnly = False;
        ErrorTrap trap(dpy);
        XShmAttach(dpy, &f->info_);
        // sync() makes the server answer now, so a refused attach is seen here as an error, not
        // later.
        const bool attached = trap.sync() == 0;
        // Marked for removal now: the segment then goes away with the last detach, even if
        // this process dies.
        shmctl(f->info_.shmid, IPC_RMID, nullptr);
        // On a refused attach the destructor still unmaps the segment, and the removal mark above
        // frees it.
        if (!attached) return nullptr;
        f->attached_ = true;
        return f;
    }

    ~ShmFrame() {
        if (attached_) {
            XShmDetach(dpy_, &info_);
            XSync(dpy_, False);
        }
        if (image_) XDestroyImage(image_);  // frees the structure only; the pixels are the segment's
        if (info_.shmaddr) shmdt(info_.shmaddr);
    }

    XImage* image() const { return image_; }
    const XShmSegmentInfo& info() const { return info_; }
    // Only the size is compared, since every frame is made on the same default visual and depth.
    bool fits(int w, int h) const { return image_->width == w && image_->height == h; }

private:
    explicit ShmFrame(::Display* dpy) : dpy_(dpy) {}

    ::Display* dpy_;
    XShmSegmentInfo info_{};
    XImage* image_ = nullptr;
    bool attached_ = false;
};

Result<std::unique_ptr<X11Screen>> X11Screen::open(const std::string& display, Transfer prefer) {
    auto c = Connection::open(display);
    if (!c) return c.failure();
    // Shared memory is used only when asked for and the server has MIT-SHM.
    const bool shm = prefer == Transfer::shared_memory && XShmQueryExtension((*c)->get());
    return std::unique_ptr<X11Screen>(new X11Screen(std::move(*c), shm));
}

X11Screen::X11Screen(std::unique_ptr<Connection> c, bool shm) : conn_(std::move(c)), shm_(shm) {}

X11Screen::~X11Screen() {
    std::lock_guard lock(mutex_);
    frame_.reset();  // detaches while the connection is still open
}

X11Screen::Transfer X11Screen::transfer() const {
    std::lock_guard lock(mutex_);
    return shm_ ? Transfer::shared_memory : Transfer::get_image;
}

Result<std::vector<Display>> X11Screen::displays() {
    std::lock_guard lock(mutex_);
    ::Display* dpy = conn_->get();
    const Window root = conn_->root();
    std::vector<Display> out;

    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // XRRGetMonitors needs RandR 1.5 or later; older servers take the whole-screen fallback below.
    if (XRRQueryExtension(dpy, &event_base, &error_base) && XRRQueryVersion(dpy, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int n = 0;
        // True asks for active monitors only.
        MonitorsPtr monitors(XRRGetMonitors(dpy, root, True, &n));
        for (int i = 0; monitors && i < n; ++i) {
            const XRRMonitorInfo& m = monitors.get()[i];
            // The monitor's name atom serves as the display's id.
            out.push_back({static_cast<std::uint64_t>(m.name), m.primary != 0, Rect{m.x, m.y, m.width, m.height}});
        }
        // The stable partition moves the primary monitor first and keeps the server's order among
        // the rest.
        std::stable_partition(out.begin(), out.end(), [](const Display& d) { return d.main; });
    }
    // Also reached when RandR reports no monitors.
    if (out.empty()) {
        // No RandR 1.5: the whole screen is one display.
        const int screen = DefaultScreen(dpy);
        out.push_back({0, true, Rect{0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)}});
    }
    return out;
}

Result<void> X11Screen::capture(const Display& display, Image& into) {
    std::lock_guard lock(mutex_);
    ::Display* dpy = conn_->get();
    const int screen = DefaultScreen(dpy);
    // The display's bounds, kept inside the root window (a read outside it is refused).
    const int x0 = std::max(display.bounds.x, 0), y0 = std::max(display.bounds.y, 0);
    // Example: bounds x=-100, w=1920 on a 1920-wide screen give x0=0, x1=1820, so a 1820-wide
    // rectangle is read.
    const int x1 = std::min(display.bounds.x + display.bounds.w, DisplayWidth(dpy, screen));
    const int y1 = std::min(display.bounds.y + display.bounds.h, DisplayHeight(dpy, screen));
    if (x1 <= x0 || y1 <= y0) return fail(ErrorKind::unavailable, "the display lies outside the X screen");
    const Rect r{x0, y0, x1 - x0, y1 - y0};

    if (shm_) {
        if (read_shm(r, into)) return {};
        // From here on transfer() reports get_image.
        shm_ = false;  // refused once, refused for good: read the plain way from now on
        // Frees the segment now, since it will not be used again.
        frame_.reset();
    }
    return read_get_image(r, into);
}

Result<void> X11Screen::read_shm(const Rect& r, Image& into) {
    ::Display* dpy = conn_->get();
    // The segment is reused while the captured size stays the same; a new size releases the old
    // one before making another.
    if (!frame_ || !frame_->fits(r.w, r.h)) {
        frame_.reset();
        frame_ = ShmFrame::create(dpy, r.w, r.h);
        if (!frame_) return conn_->failure(ErrorKind::unavailable, "shared memory refused");
    }
    if (!XShmGetImage(dpy, conn_->root(), frame_->image(), r.x, r.y, AllPlanes))
        return conn_->failure(ErrorKind::unavailable, "XShmGetImage failed");
    // The image is reshaped only once the server has delivered pixels, so a failed read leaves
    // `into` as it was.
    into.reshape(static_cast<std::uint32_t>(r.w), static_cast<std::uint32_t>(r.h));
    to_rgba(*frame_->image(), into);
    return {};
}

Result<void> X11Screen::read_get_image(const Rect& r, Image& into) {
    ::Display* dpy = conn_->get();
    XImagePtr image(XGetImage(dpy, conn_->root(), r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h),
                              AllPlanes, ZPixmap));
    if (!image) return conn_->failure(ErrorKind::unavailable, "the X server did not give the screen's pixels");
    into.reshape(static_cast<std::uint32_t>(r.w), static_cast<std::uint32_t>(r.h));
    to_rgba(*image, into);
    return {};
}

}  // namespace tarvin::control::x11
