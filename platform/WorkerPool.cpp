#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int MAX_THREADS = 256;
// How long a thread keeps looking for the next loop (a worker) or for the workers' end (the
// caller) before it sleeps. The analysis runs its loops one after another, often a few
// hundred microseconds apart; waking a sleeping thread takes tens of microseconds on a
// virtual machine, which would leave the other threads idle for a good part of every loop.
constexpr auto SPIN = std::chrono::microseconds(300);

// Waits until done() holds, looking again and again until SPIN has passed; false when it
// gave up. The time is read only every so often, the look itself costs next to nothing.
template <typename Done>
bool SpinUntil(Done done)
{
    const auto until = std::chrono::steady_clock::now() + SPIN;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= until)
            return done();
    }
}

// The calling thread takes part in every loop; the pool holds the other threads.
class WorkerPool {
public:
    explicit WorkerPool(int threads)
    {
        for (int i = 1; i < threads; ++i)
            m_workers.emplace_back([this] { Serve(); });
    }

    ~WorkerPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping.store(true, std::memory_order_release);
        }
        m_wake.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    size_t Threads() const { return m_workers.size() + 1; }

    void Run(size_t count, const std::function<void(size_t)>& task)
    {
        {
            std::lock_guard lock(m_mutex);
            m_task = &task;
            m_count = count;
            m_next.store(0, std::memory_order_relaxed);
            m_busy.store(m_workers.size(), std::memory_order_relaxed);
            m_error = nullptr;
            // Published last: a worker that sees the new generation sees the loop.
            m_generation.fetch_add(1, std::memory_order_release);
        }
        m_wake.notify_all();
        Work();
        const auto finished = [this] { return m_busy.load(std::memory_order_acquire) == 0; };
        SpinUntil(finished);
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, finished);
        m_task = nullptr;
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
    }

    static thread_local bool t_inTask;

private:
    void Serve()
    {
        uint64_t seen = 0;
        for (;;) {
            const auto called = [&] {
                return m_stopping.load(std::memory_order_acquire) ||
                       m_generation.load(std::memory_order_acquire) != seen;
            };
            if (!SpinUntil(called)) {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, called);
            }
            if (m_stopping.load(std::memory_order_acquire))
                return;
            seen = m_generation.load(std::memory_order_acquire);
            Work();
            if (m_busy.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                // Under the lock, so that a caller about to sleep cannot miss it.
                std::lock_guard lock(m_mutex);
                m_done.notify_one();
            }
        }
    }

    void Work()
    {
        t_inTask = true;
        for (;;) {
            const size_t i = m_next.fetch_add(1, std::memory_order_relaxed);
            if (i >= m_count)
                break;
            try {
                (*m_task)(i);
            } catch (...) {
                std::lock_guard lock(m_mutex);
                if (!m_error)
                    m_error = std::current_exception();
            }
        }
        t_inTask = false;
    }

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(size_t)>* m_task = nullptr;
    size_t m_count = 0;
    std::atomic<size_t> m_next{0};
    std::atomic<size_t> m_busy{0};          // workers still in the loop
    std::atomic<uint64_t> m_generation{0}; // loops started
    std::atomic<bool> m_stopping{false};
    std::exception_ptr m_error;
};

thread_local bool WorkerPool::t_inTask = false;

std::atomic<int> g_threads{0}; // 0 until decided

// One loop runs at a time: a second caller waits for the first to finish. The pool is
// made on first use and again when the thread count changed.
std::mutex g_poolMutex;
std::unique_ptr<WorkerPool> g_pool;

} // namespace

int ThreadsFromSetting(const char* setting, unsigned int hardware)
{
    const int fallback = std::clamp(static_cast<int>(std::min(hardware, 256u)), 1, MAX_THREADS);
    if (!setting || !*setting)
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(setting, &end, 10);
    if (*end != '\0' || value < 1)
        return fallback;
    return static_cast<int>(std::min<long>(value, MAX_THREADS));
}

int WorkerThreads()
{
    int threads = g_threads.load(std::memory_order_relaxed);
    if (threads == 0) {
        int undecided = 0;
        g_threads.compare_exchange_strong(
            undecided, ThreadsFromSetting(std::getenv("QUORVANE_THREADS"), std::thread::hardware_concurrency()));
        threads = g_threads.load(std::memory_order_relaxed);
    }
    return threads;
}

void SetWorkerThreads(int threads)
{
    g_threads.store(std::clamp(threads, 1, MAX_THREADS), std::memory_order_relaxed);
}

void ParallelFor(size_t count, const std::function<void(size_t)>& task)
{
    if (count == 0)
        return;
    if (count == 1 || WorkerThreads() == 1 || WorkerPool::t_inTask) {
        std::exception_ptr error;
        for (size_t i = 0; i < count; ++i) {
            try {
                task(i);
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
        }
        if (error)
            std::rethrow_exception(error);
        return;
    }
    std::lock_guard lock(g_poolMutex);
    const auto threads = static_cast<size_t>(WorkerThreads());
    if (!g_pool || g_pool->Threads() != threads) {
        g_pool.reset();
        g_pool = std::make_unique<WorkerPool>(static_cast<int>(threads));
    }
    g_pool->Run(count, task);
}

size_t RunStart(size_t count, size_t pieces, size_t run)
{
    pieces = std::max<size_t>(pieces, 1);
    run = std::min(run, pieces);
    return count / pieces * run + std::min(run, count % pieces);
}
