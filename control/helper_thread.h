#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvin::control {

// One thread kept for a caller's jobs and started with the first: for work shared out many
// times a second, where starting a thread for each share would cost a good part of what the
// sharing saves. One job at a time: each accepted job is followed by wait() before the next.
class HelperThread {
public:
    HelperThread() = default;
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Runs `job`, which must not throw, on the thread; false, with nothing run, when no
    // thread can be had.
    bool start(std::function<void()> job);
    // Returns once the job last started is done.
    void wait();

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;  // handed and not taken yet
    bool busy_ = false;          // a job handed and not done yet
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace tarvin::control
