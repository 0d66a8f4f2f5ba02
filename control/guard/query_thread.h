#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tarvin::control {

// A thread for questions to the desktop that the asker may stop waiting for: an application
// that answers slowly or never then costs the asker its time budget only. The questions run one
// after the other; one given up on before it began is not run.
class QueryThread {
public:
    QueryThread();
    ~QueryThread();  // waits for the question under way, if any
    QueryThread(const QueryThread&) = delete;
    QueryThread& operator=(const QueryThread&) = delete;

    // Runs `job` (which must not throw) on the thread and waits up to `budget` of real time for
    // its answer; nothing when it did not come in time.
    template <class T>
    std::optional<T> ask(std::function<T()> job, std::chrono::milliseconds budget) {
        struct Answer {
            std::mutex mutex;
            std::condition_variable came;
            std::optional<T> value;
            bool given_up = false;
        };
        auto answer = std::make_shared<Answer>();
        post([answer, job = std::move(job)] {
            {
                std::lock_guard lock(answer->mutex);
                if (answer->given_up) return;
            }
            T value = job();
            std::lock_guard lock(answer->mutex);
            answer->value = std::move(value);
            answer->came.notify_all();
        });
        std::unique_lock lock(answer->mutex);
        if (!answer->came.wait_for(lock, budget, [&] { return answer->value.has_value(); }))
            answer->given_up = true;
        return std::move(answer->value);
    }

private:
    void post(std::function<void()> job);
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace tarvin::control
