#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessara {

// The threads every parallel loop of the core shares. Starting threads on
// every call cost more than the short loops they served, and each loop
// started its own, so they are made once and wait for work.
//
// A loop is a count of tasks, task(i) for every i; which thread runs which
// task is left open, so a loop whose result depends only on i gives the same
// result however the tasks are spread. ForEach lets the calling thread take
// tasks too, so a loop started from inside a task, or while the workers are
// busy, still finishes.
class TThreadPool {
  public:
    // The pool of the process, made on first use: a worker per processor,
    // at most eight.
    static TThreadPool& Shared();

    explicit TThreadPool(int workers);
    ~TThreadPool();
    TThreadPool(const TThreadPool&) = delete;
    TThreadPool& operator=(const TThreadPool&) = delete;

    // Threads that work at once on a ForEach: the workers and the caller.
    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs task(i) for every i in [0, count) and returns when all have run;
    // the first exception a task throws is thrown here once all are done.
    template <typename Task>
    void ForEach(int count, Task&& task) {
        if (count <= 0) return;
        if (count == 1) {
            task(0);
            return;
        }
        TJob job(&task, &Call<std::remove_reference_t<Task>>, count);
        Run(job, true);
    }

    // Tasks started on the workers only, for a long search that the caller
    // watches (a time limit, a stop flag) while it runs. The batch waits for
    // its tasks when it goes.
    class TBatch {
      public:
        TBatch(TBatch&&) = default;
        ~TBatch();
        bool Done() const;
        // Waits for every task; rethrows the first exception of a task.
        void Wait();

      private:
        friend class TThreadPool;
        struct TState;
        TBatch(TThreadPool& pool, std::shared_ptr<TState> state);
        TThreadPool* pool_;
        std::shared_ptr<TState> state_;
    };
    template <typename Task>
    TBatch Start(int count, Task task) {
        auto owned = std::make_shared<TOwnedTask<Task>>(std::move(task));
        return StartJob(count, owned, owned.get(), &Call<TOwnedTask<Task>>);
    }

  private:
    using TCall = void (*)(void*, int);
    template <typename Task>
    static void Call(void* task, int i) {
        (*static_cast<Task*>(task))(i);
    }
    struct TOwnedBase {
        virtual ~TOwnedBase() = default;
    };
    template <typename Task>
    struct TOwnedTask : TOwnedBase {
        explicit TOwnedTask(Task t) : task(std::move(t)) {}
        void operator()(int i) { task(i); }
        Task task;
    };
    struct TJob {
        TJob(void* t, TCall c, int n) : task(t), call(c), count(n) {}
        void* task;
        TCall call;
        int count;
        int next = 0;     // the next task not yet taken
        int pending = 0;  // tasks taken or waiting, not yet finished
        std::exception_ptr error;
        std::shared_ptr<TOwnedBase> owned;  // a started batch keeps its task
    };

    // Queues the job; with help, the caller takes its tasks too and
    // returns when all are done.
    void Run(TJob& job, bool help);
    TBatch StartJob(int count, std::shared_ptr<TOwnedBase> owned, void* task, TCall call);
    // Takes a task of job under the lock; -1 when none is left.
    int TakeTask(TJob& job);
    // Runs task i of job and counts it done.
    void RunTask(TJob& job, int i);
    void WaitJob(TJob& job);
    void Work();

    mutable std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<TJob*> queue_;
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace tessara
