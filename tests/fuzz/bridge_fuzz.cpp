// A page's message through the bridge as the shell hands it over: parsed, checked against the
// calling window's grants and the command's arguments, then run on the host's services over
// test doubles (computer control included). Every message gets exactly one answer, and a
// refused message touches nothing.
#include <filesystem>
#include <future>

#include "control/guard/guard.h"
#include "host/core/bridge.h"
#include "tests/fuzz/check.h"
#include "tests/unit/control/fakes.h"
#include "tests/unit/host/fake_shell.h"

using namespace tarvin;

namespace {

struct Host : test::HostDoubles, control::testing::FakePlatform {
    Host() : FakePlatform(activity) {
        services.control = &platform;
        services.guard = &guard;
        screen->pixels = {64, 40};  // captures stay cheap
        desktop.downloads = std::filesystem::temp_directory_path() / ("tarvin-fuzz-" + std::to_string(getpid()));
    }
    ~Host() {
        std::error_code ec;
        std::filesystem::remove_all(desktop.downloads, ec);
    }

    // Forgets what the last message left behind.
    void reset() {
        shell.ops.clear();
        shell.events.clear();
        input->log.clear();
        desktop.opened.clear();
        desktop.revealed.clear();
        std::error_code ec;
        std::filesystem::remove_all(desktop.downloads, ec);
    }

    control::BlockedApps apps{[] { return control::AppCatalog{}; }, *clock};
    control::Guard guard{*access, apps, *clock};
    Executor workers{1};
    Bridge bridge{services, workers};
};

constexpr std::string_view windows[] = {"main", "agent", "frame-t", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Host host;
    if (size == 0) return 0;
    host.reset();
    const auto window = windows[data[0] % std::size(windows)];
    auto call = parse_call(fuzz::text_of(data + 1, size - 1));
    if (!call) {
        fuzz::check(call.error().starts_with("malformed call"), "a refused message says why");
        return 0;
    }
    // Asked of the bridge's own check, not read from the answer's text, which may echo the input.
    const bool refused = check_call(find_command(call->command), call->command, window, call->args).has_value();
    std::promise<Result<Json>> answer;
    int answers = 0;
    host.bridge.invoke(window, call->command, std::move(call->args), [&](Result<Json> r) {
        ++answers;
        answer.set_value(std::move(r));
    });
    const auto result = answer.get_future().get();
    fuzz::check(answers == 1, "one answer per call");
    if (refused) {
        fuzz::check(!result.ok(), "a refused call is answered with an error");
        fuzz::check(host.shell.ops.empty() && host.input->log.empty() && host.desktop.opened.empty(),
                    "a call the bridge refuses runs nothing");
    }
    return 0;
}
