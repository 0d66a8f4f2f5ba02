// `capture` end to end on a GNOME Wayland desktop through the desktop portal: the display,
// the newest screen-cast frame converted to RGBA, the mask, the resize, the JPEG, the Base64
// and the focus query, as the host's command runs them. Asks for the portal session first
// (bench/capture_portal.sh answers the desktop's dialog); the figures are printed by
// bench/capture_runs.h.
#include <cstdio>

#include "bench/capture_runs.h"
#include "control/platform/wayland/portal/portal_platform.h"

int main(int argc, char** argv) {
    return tarvin::bench::capture_bench(argc, argv, tarvin::control::make_portal_platform(),
                                        [](tarvin::control::Platform& p) {
                                            if (p.permissions->request("screen")) return true;
                                            std::fprintf(stderr, "the desktop's dialog was not answered with Share\n");
                                            return false;
                                        });
}
