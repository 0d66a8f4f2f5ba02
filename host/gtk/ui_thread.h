#pragma once
#include <functional>
#include <future>
#include <type_traits>

#include <glib.h>

namespace tarvin::gtk {

// Queues work for the UI thread (the default main context) without waiting.
void post_to_ui(std::function<void()> job);

// Runs `job` on the UI thread and waits for its result; inline when already there.
template <class F>
auto on_ui(F&& job) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (g_main_context_is_owner(g_main_context_default())) return job();
    std::packaged_task<R()> task(std::forward<F>(job));
    auto result = task.get_future();
    post_to_ui([&task] { task(); });
    return result.get();
}

}  // namespace tarvin::gtk
