// `capture` end to end on a wlroots compositor: the output list, the screen copy into shared
// memory, the mask, the resize, the JPEG, the Base64 and the focus query, as the host's command
// runs them; the figures are printed by bench/capture_runs.h. Run by bench/capture_wayland.sh.
#include "bench/capture_runs.h"
#include "control/platform/wayland/wlr/wlr_platform.h"

int main(int argc, char** argv) { return tarvin::bench::capture_bench(argc, argv, tarvin::control::make_wlr_platform()); }
