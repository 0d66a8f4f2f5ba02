#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvin::control {

// One thread kept for a caller's jobs and started with the first: for work shared out many
// times a second, where starting a thread for each share would cost a good part of what the
// sharing saves. One job at a time.
class HelperThread {
public:
    // A job handed to the thread, or none; it waits for its job when it goes, so that a job
    // that refers to its caller's locals is done before they go, however the caller's scope ends.
    class [[nodiscard]] Running {
    public:
        Running() = default;
        ~Running() {
            if (helper_) helper_->wait();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        explicit operator bool() const { return helper_ != nullptr; }

    private:
        friend class HelperThread;
        explicit Running(HelperThread* helper) : helper_(helper) {}
        HelperThread* helper_ = nullptr;
    };

    HelperThread() = default;
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Runs `job`, which must not throw, on the thread; nothing is run, and none is running,
    // when no thread can be had.
    Running start(std::function<void()> job);

private:
    void wait();
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;  // handed and not taken yet
    bool busy_ = false;          // a job handed and not done yet
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace tarvin::control
