#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrova::fillerlink {

// Runs tasks on at most `maxThreads` threads, started as they are needed. A task handed over while
// all of them are busy waits in run() until one is free, so a flood of requests neither starts
// unbounded threads nor piles up unbounded work.
class BoundedWorkers {
public:
    explicit BoundedWorkers(std::size_t maxThreads);
    // Waits for the tasks handed over (as finish()).
    ~BoundedWorkers();

    BoundedWorkers(const BoundedWorkers&) = delete;
    BoundedWorkers& operator=(const BoundedWorkers&) = delete;

    void run(std::function<void()> task);

    // Waits until every task handed over has finished; run() must not be called afterwards.
    void finish();

private:
    void work();

    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> waiting_;
    std::vector<std::thread> threads_;
    std::size_t readyThreads_ = 0;  // started and not running a task: they take waiting tasks
    std::size_t unfinishedTasks_ = 0;  // waiting or running
    bool finishing_ = false;
};

}  // namespace kestrova::fillerlink
