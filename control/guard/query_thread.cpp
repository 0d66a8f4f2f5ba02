/*
 * Runs posted jobs one at a time on a single worker thread, fed through a mutex-guarded queue that
 * ask fills.
 */
#include "control/guard/query_thread.h"

namespace tarvin::control {

QueryThread::QueryThread() : thread_([this] { loop(); }) {}

QueryThread::~QueryThread() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        // Queued jobs are dropped, not run; join waits only for a job already taken.
        jobs_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

void QueryThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void QueryThread::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ending_ || !jobs_.empty(); });
            if (ending_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run outside the lock, so post can still queue while a slow question is under way.
        job();
    }
}

}  // namespace tarvin::control
