#pragma once
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>

namespace tarvin::gtk {

// The UI thread is the one that runs the default main context and owns every window. Work for
// it from other threads is queued there as idle sources and never runs on the thread that asks,
// even when the main loop is not running. Once the UI closes, nothing more is queued and what
// was queued is dropped without running.

// Marks the calling thread as the UI thread; called once, before any other thread starts.
void claim_ui_thread();
bool on_ui_thread();

// Queues `job` for the UI thread and answers true; once the UI is closing, answers false and
// leaves `job` as it was, so that its captures stay where the caller wants them.
bool post_to_ui(std::function<void()>& job);
// The same for a job whose captures may be released on any thread when it is refused.
inline bool post_to_ui(std::function<void()>&& job) { return post_to_ui(job); }

// Called on the UI thread when it starts closing: refuses all later jobs and drops the queued
// ones (on this thread), so that threads waiting for them are told the UI is closing.
void close_ui();
bool ui_closing();

// Runs `job` on the UI thread and waits for its result; inline when already there. Nothing
// (and `job` does not run) when the UI is closing.
template <class F>
auto on_ui(F&& job) -> std::optional<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    static_assert(!std::is_void_v<R>, "a job for on_ui answers a value");
    if (on_ui_thread()) {
        if (ui_closing()) return std::nullopt;
        return job();
    }
    auto promise = std::make_shared<std::promise<R>>();
    auto result = promise->get_future();
    // The job alone holds the promise: dropped unrun, it takes the promise along and the wait
    // ends broken.
    if (!post_to_ui([promise = std::move(promise), &job] { promise->set_value(job()); })) return std::nullopt;
    try {
        return result.get();
    } catch (const std::future_error&) {
        return std::nullopt;
    }
}

// Deletes `object` on the UI thread: here when this is it, else from a queued job. Once the UI
// is closing, an object released on another thread is left for the process's end instead.
template <class T>
void delete_on_ui(T* object) {
    if (on_ui_thread()) {
        delete object;
        return;
    }
    std::function<void()> job = [owner = std::shared_ptr<T>(object)] {};
    if (!post_to_ui(job)) new std::function<void()>(std::move(job));  // never freed: see above
}

}  // namespace tarvin::gtk
