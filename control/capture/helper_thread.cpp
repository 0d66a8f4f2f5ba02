/*
 * Runs handed jobs on one thread, started by the first start. start stores the job and sets busy_
 * under the mutex; loop takes it, runs it, clears busy_ and notifies. Running's destructor waits
 * for busy_ to clear. The destructor sets ending_ and joins; loop returns only when no job is
 * pending.
 */
#include "control/capture/helper_thread.h"

#include <system_error>
#include <utility>

namespace tarvin::control {

HelperThread::~HelperThread() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

HelperThread::Running HelperThread::start(std::function<void()> job) {
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { loop(); });
        } catch (const std::system_error&) {
            // Returns before the job is stored, so nothing is run.
            return Running();
        }
    }
    {
        const std::lock_guard lock(mutex_);
        job_ = std::move(job);
        busy_ = true;
    }
    changed_.notify_all();
    return Running(this);
}

void HelperThread::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
}

void HelperThread::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || job_ != nullptr; });
        if (job_ == nullptr) return;  // ending, with nothing left to do
        std::function<void()> job = std::exchange(job_, nullptr);
        // Unlocked while the job runs, so start and wait on other threads are not held up.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace tarvin::control
