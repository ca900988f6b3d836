/*
 * Tests the task pool with gtest. A named pool is created once per name, and submit runs closures
 * on its worker threads. waitAll blocks the calling thread until that thread's own tasks, and the
 * tasks they submit, have finished. It then rethrows one exception a task threw and clears it.
 * runInParts splits an index range into parts spread over the pool. Each test uses a pool name no
 * other test uses, so one test's pending tasks or errors cannot reach another test's waitAll.
 */
#include "zy/TaskPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <stdexcept>
#include <mutex>
#include <thread>
#include <vector>

#include "zy/ExtException.h"

namespace {

TEST(TaskPool, NamedPoolsAreCreatedOnceAndHaveThreads)
{
    zy::TaskPool& pool = zy::TaskPool::named("ZYMUTILS");
    // Comparing addresses checks that named hands back the very same pool object for a repeated
    // name.
    EXPECT_EQ(&pool, &zy::TaskPool::named("ZYMUTILS"));
    EXPECT_NE(&pool, &zy::TaskPool::named("OTHER"));
    EXPECT_GE(pool.threadCount(), 1u);
}

TEST(TaskPool, WaitAllReturnsOnlyAfterEveryTaskRan)
{
    zy::TaskPool& pool = zy::TaskPool::named("test-all");
    constexpr int kTasks = 200;
    std::atomic<int> done{0};
    std::vector<int> seen(kTasks, 0);
    for (int i = 0; i < kTasks; ++i)
        pool.submit([&, i] {
            // Four tasks (i = 0, 50, 100, 150) sleep 20 ms, so waitAll must outlast slow tasks
            // still running after the queue has emptied.
            if (i % 50 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Each task writes only its own slot, so the plain int vector needs no lock; a 1 in
            // all 200 slots shows that no task was lost or run twice.
            seen[i] += 1;
            done.fetch_add(1);
        });
    pool.waitAll();
    EXPECT_EQ(done.load(), kTasks);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kTasks) << "each task runs exactly once";
}

TEST(TaskPool, TasksRunOnWorkerThreads)
{
    zy::TaskPool& pool = zy::TaskPool::named("test-threads");
    std::mutex mutex;
    std::set<std::thread::id> ids;
    for (int i = 0; i < 8; ++i)
        pool.submit([&] {
            // The sleep keeps each worker busy, so several workers pick up tasks instead of one
            // worker taking all eight.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::lock_guard lock(mutex);
            ids.insert(std::this_thread::get_id());
        });
    pool.waitAll();
    // The caller's id must be absent, so no task ran inline on the submitting or waiting thread.
    EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
    EXPECT_LE(ids.size(), pool.threadCount());
}

TEST(TaskPool, TaskExceptionIsRethrownByWaitAllAfterTheOthersFinish)
{
    zy::TaskPool& pool = zy::TaskPool::named("test-errors");
    std::atomic<int> done{0};
    // The failing task goes first, yet done must reach 20 before waitAll rethrows, so the error
    // waits for the remaining tasks.
    pool.submit([] { ZY_THROW("task failed"); });
    for (int i = 0; i < 20; ++i)
        pool.submit([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            done.fetch_add(1);
        });
    try {
        pool.waitAll();
        FAIL() << "the task's exception was swallowed";
    } catch (const zy::ExtException& e) {
        // The message arrives unchanged, so waitAll rethrows the task's own exception object type
        // rather than a wrapper.
        EXPECT_STREQ(e.what(), "task failed");
    }
    EXPECT_EQ(done.load(), 20);

    // The error was reported once; the pool keeps working.
    pool.submit([&] { done.fetch_add(1); });
    EXPECT_NO_THROW(pool.waitAll());
    EXPECT_EQ(done.load(), 21);

    // Exceptions that are not std::exception are carried too.
    pool.submit([] { throw 42; });
    EXPECT_THROW(pool.waitAll(), int);
}

TEST(TaskPool, WaitAllFromOwnTaskThrowsInsteadOfDeadlocking)
{
    zy::TaskPool& pool = zy::TaskPool::named("test-reentry");
    std::atomic<bool> refused{false};
    pool.submit([&] {
        try {
            // Waiting from inside one of the pool's own tasks would wait on that task itself; the
            // call is expected to throw ExtException instead.
            zy::TaskPool::named("test-reentry").waitAll();
        } catch (const zy::ExtException&) {
            refused = true;
        }
    });
    pool.waitAll();
    EXPECT_TRUE(refused.load());
}

// A shared pool: each thread's waitAll waits for its own tasks (and those
// they submit) and reports only its own errors.
TEST(TaskPool, WaitAllConcernsOnlyTheCallersTasks)
{
    zy::TaskPool& pool = zy::TaskPool::named("test-shared");
    // The first task holds one worker until release is set; with a single worker, the other
    // thread's failing task could never run.
    if (pool.threadCount() < 2)
        GTEST_SKIP() << "needs two workers: one stays blocked";
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> blockedDone{false}, nestedDone{false};
    pool.submit([&, released] {
        released.wait();
        pool.submit([&] { nestedDone = true; }); // counts as this thread's task too
        blockedDone = true;
    });
    std::thread other([&] {
        pool.submit([] { ZY_THROW("the other thread's failure"); });
        // Returns although the first thread's task is still blocked.
        EXPECT_THROW(pool.waitAll(), zy::ExtException);
        EXPECT_FALSE(blockedDone.load());
    });
    other.join();
    // Release happens only after other has joined, so the blocked task cannot finish while the
    // other thread's waitAll is running.
    release.set_value();
    EXPECT_NO_THROW(pool.waitAll()) << "another thread's error surfaced here";
    EXPECT_TRUE(blockedDone.load());
    EXPECT_TRUE(nestedDone.load()) << "a task's own submissions belong to its owner";
}

// Every index of the range is worked on once, in parts that tile it; below the
// threshold or without a pool the caller takes the whole range. An exception
// of the caller's part comes back only after the other parts ended.
TEST(TaskPool, RunInPartsCoversTheRangeOnce)
{
    zy::TaskPool& pool = zy::TaskPool::named("test-parts");
    const struct {
        zy::TaskPool* pool;
        uint32_t count, minParted;
        bool parted;
    } cases[] = {
        {&pool, 100003, 1000, pool.threadCount() > 1}, {&pool, 999, 1000, false}, {nullptr, 5000, 1, false},
        {&pool, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::atomic<int>> hits(c.count);
        std::atomic<int> calls{0};
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> elsewhere{false};
        zy::runInParts(c.pool, c.count, c.minParted, [&](uint32_t first, uint32_t last) {
            calls.fetch_add(1);
            if (std::this_thread::get_id() != caller)
                elsewhere = true;
            for (uint32_t i = first; i < last; ++i)
                hits[i].fetch_add(1);
        });
        EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](const std::atomic<int>& h) { return h == 1; }));
        // A parted range makes more than one call, and at least one part ran off the caller's
        // thread.
        EXPECT_EQ(calls > 1, c.parted);
        EXPECT_EQ(elsewhere.load(), c.parted);
    }
    if (pool.threadCount() < 2)
        return;
    std::atomic<int> finished{0};
    EXPECT_THROW(zy::runInParts(&pool, 1000, 1, [&](uint32_t first, uint32_t) {
                     // The part starting at 0 sleeps 50 ms, and every other part throws; finished
                     // == 1 afterwards shows the throw surfaced only once that slow part had
                     // ended.
                     if (first == 0) {
                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                         finished.fetch_add(1);
                         return;
                     }
                     throw std::runtime_error("caller's part");
                 }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 1);
}

} // namespace
