#include "fillerlink/BoundedWorkers.h"

namespace kestrova::fillerlink {

BoundedWorkers::BoundedWorkers(std::size_t maxThreads) : maxThreads_(maxThreads < 1 ? 1 : maxThreads) {}

BoundedWorkers::~BoundedWorkers()
{
    finish();
}

void BoundedWorkers::run(std::function<void()> task)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return unfinishedTasks_ < maxThreads_; });
    ++unfinishedTasks_;
    waiting_.push_back(std::move(task));
    // Every waiting task has a ready thread of its own; without one, a thread is started (there
    // are fewer than maxThreads_ then, as every thread either runs a task or is ready).
    if (waiting_.size() > readyThreads_) {
        ++readyThreads_;
        threads_.emplace_back(&BoundedWorkers::work, this);
    }
    changed_.notify_all();
}

void BoundedWorkers::finish()
{
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable())
            thread.join();
}

void BoundedWorkers::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return finishing_ || !waiting_.empty(); });
        if (waiting_.empty())
            return;
        --readyThreads_;
        std::function<void()> task = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        task();
        lock.lock();
        --unfinishedTasks_;
        ++readyThreads_;
        changed_.notify_all();
    }
}

}  // namespace kestrova::fillerlink
