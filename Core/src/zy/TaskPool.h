#pragma once
// Named pools of worker threads.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "zy/String.h"

namespace zy {

class TaskPool {
public:
    virtual ~TaskPool() = default;
    // Queues a task for a worker thread. The task belongs to the calling
    // thread; a task submitted by a task of the same pool belongs to whoever
    // that task belongs to.
    virtual void submit(std::function<void()> task) = 0;
    // Blocks until every task of the calling thread has finished; tasks that
    // other threads submitted to the same (shared) pool are not waited for.
    // An exception thrown by a task does not stop the worker or the other
    // tasks: the first one thrown by the caller's tasks since its previous
    // waitAll is kept and rethrown here, once they are all done; later ones of
    // the same round are dropped, and another thread's errors never show up
    // here. Calling waitAll from a task of the same pool would wait for
    // itself: it throws zy::ExtException.
    virtual void waitAll() = 0;
    virtual unsigned threadCount() const = 0;

    // The process-wide pool of that name, created on first use with one
    // thread per hardware thread. Pools live until the process (or the
    // library holding this runtime) ends.
    static TaskPool& named(const char* name);

    // Runs the queued tasks, stops the threads and removes every pool (when
    // the library holding this runtime is unloaded). References obtained from
    // named() before are invalid afterwards; the next named() creates anew.
    static void stopAll();
};

// Runs work(first, last) over the range [0, count) cut into as many parts as
// the pool has threads, the caller taking the last part, and returns when every
// part is done (an exception of a part comes back here after that). Without a
// pool, or below minParted, the caller does the whole range in one part; no
// part is empty. Each part must write only what belongs to its own range;
// never called from a task of the same pool.
template <class Work>
void runInParts(TaskPool* pool, uint32_t count, uint32_t minParted, const Work& work)
{
    const uint32_t parts = pool && count >= minParted ? std::max(1u, std::min(pool->threadCount(), count)) : 1u;
    if (parts == 1) {
        work(0u, count);
        return;
    }
    const uint32_t part = count / parts;
    for (uint32_t p = 0; p + 1 < parts; ++p)
        pool->submit([&work, p, part] { work(p * part, (p + 1) * part); });
    try {
        work((parts - 1) * part, count);
    } catch (...) {
        pool->waitAll(); // the other parts use what the caller's frame holds
        throw;
    }
    pool->waitAll();
}

} // namespace zy
