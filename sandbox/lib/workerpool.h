#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads taking tasks in order from a bounded queue: a full
// queue refuses at once, so that a busy server says so instead of waiting.
class WorkerPool final
{
public:
    WorkerPool(int threads, int maxQueued);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when maxQueued tasks already wait (or the pool has stopped).
    bool tryPost(std::function<void()> task);
    // Lets the running tasks finish, drops the waiting ones, joins.
    void stop();

private:
    void work();

    const std::size_t m_maxQueued;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};
