#include "base/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tessara;

TEST(ThreadPool, EveryTaskRunsOnceWhateverThePoolSize) {
    for (int workers : {0, 1, 3}) {
        TThreadPool pool(workers);
        for (int count : {1, 2, 7, 100}) {
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            pool.ForEach(count, [&](int i) { ++runs[static_cast<size_t>(i)]; });
            for (const auto& r : runs) EXPECT_EQ(r.load(), 1) << workers << " " << count;
        }
    }
}

TEST(ThreadPool, ALoopInsideATaskAndAFailingTaskBothFinish) {
    TThreadPool pool(2);
    std::atomic<int> inner{0};
    // Every worker busy with an outer task that starts a loop of its own.
    pool.ForEach(3, [&](int) { pool.ForEach(4, [&](int) { ++inner; }); });
    EXPECT_EQ(inner.load(), 12);

    std::atomic<int> ran{0};
    EXPECT_THROW(pool.ForEach(6,
                              [&](int i) {
                                  ++ran;
                                  if (i == 2) throw std::runtime_error("x");
                              }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 6);  // the others still ran before the error came back
}

TEST(ThreadPool, StartedTasksRunWhileTheCallerWatches) {
    for (int workers : {0, 2}) {
        TThreadPool pool(workers);
        // Without workers the caller runs them itself, before Start returns.
        std::atomic<bool> stop{workers == 0};
        std::atomic<int> finished{0};
        auto batch = pool.Start(2, [&](int) {
            while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++finished;
        });
        if (workers > 0) {
            // The caller is free to set the flag the tasks wait for.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_FALSE(batch.Done());
        }
        stop = true;
        batch.Wait();
        EXPECT_TRUE(batch.Done());
        EXPECT_EQ(finished.load(), 2);
    }
}
