/*
 * Runs posted tasks on a fixed number of threads. tryPost() adds to a queue that work() empties,
 * both under m_mutex; stop() sets m_stopping, wakes the threads and joins them, after which
 * tryPost() refuses everything.
 */
#include "sandbox/lib/workerpool.h"

WorkerPool::WorkerPool(int threads, int maxQueued) : m_maxQueued(std::size_t(maxQueued > 0 ? maxQueued : 1))
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    stop();
}

bool WorkerPool::tryPost(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_queue.size() >= m_maxQueued)
            return false;
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
    return true;
}

void WorkerPool::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

void WorkerPool::work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs without the lock, so other threads can post or take tasks meanwhile. An exception
        // must not leave the task, as it would end the process.
        task();
    }
}
