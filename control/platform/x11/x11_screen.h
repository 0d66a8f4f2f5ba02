#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "control/platform/screen.h"
#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::x11 {

class ShmFrame;

// The displays from XRandR (the primary output first) and their pixels, read by MIT-SHM into
// a shared segment kept between captures, or by XGetImage where shared memory cannot be used
// (a remote server, no MIT-SHM). On X11 a screen point is a pixel of the root window.
// Safe to use from any thread: calls run one at a time on the object's own connection.
class X11Screen final : public ScreenSource {
public:
    enum class Transfer { shared_memory, get_image };

    // `prefer` shared_memory falls back to XGetImage by itself when the server refuses it.
    static Result<std::unique_ptr<X11Screen>> open(const std::string& display, Transfer prefer = Transfer::shared_memory);
    ~X11Screen() override;

    Result<std::vector<Display>> displays() override;
    Result<void> capture(const Display& display, Image& into) override;

    // How the last capture read its pixels.
    Transfer transfer() const;

private:
    explicit X11Screen(std::unique_ptr<Connection> c, bool shm);
    Result<void> read_shm(const Rect& r, Image& into);
    Result<void> read_get_image(const Rect& r, Image& into);

    mutable std::mutex mutex_;
    std::unique_ptr<Connection> conn_;
    bool shm_;                          // shared memory still usable
    std::unique_ptr<ShmFrame> frame_;   // the segment of the last capture's size
};

}  // namespace tarvin::control::x11
