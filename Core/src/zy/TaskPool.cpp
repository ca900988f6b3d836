/*
 * Runs process-wide named pools of worker threads, each taking tasks from one queue in FIFO order.
 * Every queued task is counted in a group keyed by its owner thread, so waitAll waits only for the
 * caller's own tasks and receives only their first exception. One mutex guards the queue, the
 * groups and the stop flag; `hasWork_` wakes workers and `done_` wakes waiters when a group's
 * count reaches zero. The registry creates a pool on the first `named()` call for a name.
 * `stopAll()` destroys every pool, and each pool's destructor lets its workers drain the queue
 * before joining them.
 */
#include "zy/TaskPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "zy/ExtException.h"

namespace zy {

namespace {

class ThreadPool final : public TaskPool {
public:
    // Workers start at once and stay in `work()` until the destructor stops them; `named()` always
    // asks for at least one.
    explicit ThreadPool(unsigned threads)
    {
        workers_.reserve(threads);
        for (unsigned i = 0; i < threads; ++i)
            workers_.emplace_back([this] { work(); });
    }

    ~ThreadPool() override
    {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock so a worker between checking its wait predicate and sleeping
            // cannot miss the notify_all below.
            stopping_ = true;
        }
        hasWork_.notify_all();
        for (auto& worker : workers_)
            worker.join();
    }

    void submit(std::function<void()> task) override
    {
        if (!task)
            return;
        // Nested tasks count for the outer caller: if thread M submits T1 and T1, running on a
        // worker of this pool, submits T2, then `currentOwner()` is M and M's waitAll waits for T2
        // as well. A task running on another pool's worker is owned by that worker.
        const std::thread::id owner = currentPool() == this ? currentOwner() : std::this_thread::get_id();
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({std::move(task), owner});
            // `operator[]` creates the owner's group at zero on its first submission.
            ++groups_[owner].pending;
        }
        hasWork_.notify_one();
    }

    void waitAll() override
    {
        if (currentPool() == this)
            ZY_THROW("TaskPool::waitAll called from a task of the same pool");
        const std::thread::id owner = std::this_thread::get_id();
        std::exception_ptr error;
        {
            std::unique_lock lock(mutex_);
            // A missing group counts as done, so a thread that never submitted, or whose
            // error-free group the last worker already erased, returns at once.
            done_.wait(lock, [&] {
                const auto group = groups_.find(owner);
                return group == groups_.end() || group->second.pending == 0;
            });
            if (const auto group = groups_.find(owner); group != groups_.end()) {
                error = std::move(group->second.firstError);
                // Erasing the group clears its stored error, so the next round starts without one.
                groups_.erase(group);
            }
        }
        // Rethrown after the lock is released.
        if (error)
            std::rethrow_exception(error);
    }

    unsigned threadCount() const override { return static_cast<unsigned>(workers_.size()); }

private:
    struct Task {
        std::function<void()> run;
        std::thread::id owner; // the thread whose waitAll waits for it
    };

    // The tasks of one submitting thread that have not finished yet, and the
    // first error among them since its last waitAll.
    struct Group {
        unsigned pending = 0;
        std::exception_ptr firstError;
    };

    static ThreadPool*& currentPool()
    {
        // Stays null on threads that are not workers; each worker sets it once to its own pool.
        thread_local ThreadPool* pool = nullptr;
        return pool;
    }

    // On a worker: the owner of the task it is running.
    static std::thread::id& currentOwner()
    {
        thread_local std::thread::id owner;
        return owner;
    }

    void work()
    {
        currentPool() = this;
        std::unique_lock lock(mutex_);
        for (;;) {
            // Remaining tasks are still run when the pool stops.
            hasWork_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Only reached with `stopping_` set and the queue drained, which ends the worker.
            if (queue_.empty())
                return;
            Task task = std::move(queue_.front());
            queue_.pop_front();
            // The task runs unlocked, so it can call `submit()` itself and the other workers keep
            // taking tasks.
            lock.unlock();
            currentOwner() = task.owner;
            std::exception_ptr error;
            try {
                task.run();
            } catch (...) {
                error = std::current_exception();
            }
            task.run = nullptr; // release what the task captured before reporting it done
            lock.lock();
            Group& group = groups_[task.owner];
            // Only the round's first exception is kept; later ones are dropped.
            if (error && !group.firstError)
                group.firstError = error;
            if (--group.pending == 0) {
                // Nobody needs an empty group without an error any more.
                if (!group.firstError)
                    groups_.erase(task.owner);
                // Waiters for different owners share this condition variable, so all wake and each
                // rechecks its own group.
                done_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable hasWork_;
    std::condition_variable done_; // a group's last task finished
    std::deque<Task> queue_;
    std::map<std::thread::id, Group> groups_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace

namespace {

struct PoolRegistry {
    std::mutex mutex;
    std::map<zy::string, std::unique_ptr<ThreadPool>, std::less<>> pools;
};

PoolRegistry& poolRegistry()
{
    static PoolRegistry registry;
    return registry;
}

} // namespace

TaskPool& TaskPool::named(const char* name)
{
    PoolRegistry& registry = poolRegistry();
    std::lock_guard lock(registry.mutex);
    // A null name shares the pool registered under the empty name.
    auto& pool = registry.pools[name ? name : ""];
    if (!pool)
        pool = std::make_unique<ThreadPool>(std::max(1u, std::thread::hardware_concurrency()));
    return *pool;
}

void TaskPool::stopAll()
{
    std::map<zy::string, std::unique_ptr<ThreadPool>, std::less<>> stopping;
    {
        PoolRegistry& registry = poolRegistry();
        std::lock_guard lock(registry.mutex);
        // The registry is left empty under its lock, so a concurrent `named()` builds a fresh pool
        // instead of returning one being destroyed.
        stopping.swap(registry.pools);
    }
    stopping.clear(); // joins the threads outside the lock
}

} // namespace zy
