/*
 * Threads take posted jobs from one shared first-in, first-out queue under a mutex; destruction
 * requests a stop on each thread and wakes them all.
 */
#include "host/core/executor.h"

namespace tarvin {

Executor::Executor(unsigned threads) {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this](const std::stop_token& stop) { work(stop); });
}

Executor::~Executor() {
    for (auto& t : threads_) t.request_stop();
    ready_.notify_all();
}

void Executor::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

void Executor::work(const std::stop_token& stop) {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            // This is false only when a stop is requested with the queue empty, so jobs still
            // queued are taken before a thread exits.
            if (!ready_.wait(lock, stop, [this] { return !jobs_.empty(); })) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace tarvin
