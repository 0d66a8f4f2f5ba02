#include "tests/x11/support/browser.h"

#include <X11/Xlib.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "control/platform/x11/ewmh.h"

namespace tarvin::x11test {

namespace {

// The title is "typed:" and the value while the field has the focus, "away:" otherwise.
constexpr const char* page = R"(<!doctype html><meta charset="utf-8"><title>away:</title>
<input id="field" autofocus style="width: 95%; font-size: 20px">
<script>
const show = () => {
  const mine = document.hasFocus() && document.activeElement === field;
  document.title = (mine ? 'typed:' : 'away:') + encodeURIComponent(field.value);
};
for (const e of ['input', 'focus', 'blur']) field.addEventListener(e, show);
addEventListener('focus', show);
addEventListener('blur', show);
show();
</script>)";

std::optional<std::string> percent_decoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
        i += 2;
    }
    return out;
}

// Whether the keyboard focus of the X server lies in `w` or a window inside it: where keys go.
bool has_input_focus(::Display* dpy, Window w) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    for (int depth = 0; depth < 32 && focus != None && focus != PointerRoot; ++depth) {
        if (focus == w) return true;
        Window root = None, parent = None, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, focus, &root, &parent, &children, &n)) return false;
        if (children) XFree(children);
        focus = parent;
    }
    return false;
}

}  // namespace

std::unique_ptr<FieldBrowser> FieldBrowser::start() {
    auto b = std::unique_ptr<FieldBrowser>(new FieldBrowser());
    char dir[] = "/tmp/tarvin-browser.XXXXXX";
    if (!mkdtemp(dir)) return nullptr;
    b->dir_ = dir;
    std::ofstream(b->dir_ + "/field.html") << page;
    b->dpy_ = XOpenDisplay(nullptr);
    if (!b->dpy_) return nullptr;
    // env replaces itself with the browser, which keeps the id of the child started.
    const std::vector<std::string> argv = {"env", "ACCESSIBILITY_ENABLED=1", "chromium", "--force-renderer-accessibility",
                                     "--no-sandbox", "--disable-gpu", "--no-first-run",
                                     "--no-default-browser-check", "--disable-background-networking",
                                     "--disable-component-update", "--disable-sync", "--password-store=basic",
                                     "--user-data-dir=" + b->dir_ + "/profile", "--window-position=40,40",
                                     "--window-size=900,300", "--app=file://" + b->dir_ + "/field.html"};
    b->child_ = Child::start(argv, false);
    if (!b->child_) return nullptr;
    // A browser under load takes its time to start.
    if (!eventually([&] { return b->value().has_value(); }, 60s)) return nullptr;
    return b;
}

FieldBrowser::~FieldBrowser() {
    child_.reset();  // ended by its id, and waited for, before its profile goes
    if (dpy_) XCloseDisplay(dpy_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

std::optional<std::string> FieldBrowser::value() {
    constexpr std::string_view mark = "typed:";
    for (const Window w : control::x11::clients_by_stacking(dpy_)) {
        if (control::x11::window_pid(dpy_, w) != child_->pid() || !has_input_focus(dpy_, w)) continue;
        const std::string title = control::x11::window_title(dpy_, w);
        if (title.starts_with(mark)) return percent_decoded(std::string_view(title).substr(mark.size()));
    }
    return std::nullopt;
}

}  // namespace tarvin::x11test
