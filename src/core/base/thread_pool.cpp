/*
 * Runs indexed loops on a fixed set of worker threads that share one queue of job pointers under
 * one mutex. ForEach builds a TJob on the caller's stack; Run queues it, wakes workers, lets the
 * caller take tasks until none are left, then waits for pending to reach zero. Start wraps the
 * task in a shared TOwnedTask and queues it without the caller helping; the returned TBatch later
 * waits and collects the error. TakeTask hands out one index at a time, and a job leaves the queue
 * when its last index is taken. The destructor sets closing_ and joins every worker.
 */
#include "base/thread_pool.h"

#include <algorithm>
#include <system_error>

namespace tessara {

struct TThreadPool::TBatch::TState {
    TState(void* task, TCall call, int count) : job(task, call, count) {}
    TJob job;
};

TThreadPool& TThreadPool::Shared() {
    static TThreadPool pool(
        static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)));
    return pool;
}

TThreadPool::TThreadPool(int workers) {
    workers_.reserve(static_cast<size_t>(std::max(workers, 0)));
    for (int i = 0; i < workers; ++i) {
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // A failed thread creation stops the loop and keeps the threads already made. With no
            // workers, Run has the caller do every task.
            break;  // fewer threads to be had: the callers do more themselves
        }
    }
}

TThreadPool::~TThreadPool() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
}

int TThreadPool::TakeTask(TJob& job) {
    if (job.next >= job.count) return -1;
    const int i = job.next++;
    // A job leaves the queue when its last index is handed out, not when that task finishes. With
    // count 3, it is erased as next reaches 3, so workers move on while others still run this
    // job's tasks.
    if (job.next == job.count) {
        const auto it = std::find(queue_.begin(), queue_.end(), &job);
        if (it != queue_.end()) queue_.erase(it);
    }
    return i;
}

void TThreadPool::RunTask(TJob& job, int i) {
    std::exception_ptr error;
    try {
        job.call(job.task, i);
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    // Only the first exception is kept; later ones are dropped.
    if (error && !job.error) job.error = error;
    // pending is counted down under the lock, and waiters wake when the last task finishes.
    if (--job.pending == 0) done_.notify_all();
}

void TThreadPool::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        // The front job always has an index left, because TakeTask removes a job at its last take.
        // Once closing_ is set, a woken worker returns.
        work_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        if (closing_) return;
        TJob& job = *queue_.front();
        const int i = TakeTask(job);
        // A started batch stays alive while its tasks run, whoever holds it.
        const std::shared_ptr<TOwnedBase> keep = job.owned;
        lock.unlock();
        RunTask(job, i);
        lock.lock();
    }
}

void TThreadPool::WaitJob(TJob& job) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return job.pending == 0; });
}

void TThreadPool::Run(TJob& job, bool help) {
    {
        std::lock_guard lock(mutex_);
        // pending is set to the full count before any index can be taken, so WaitJob cannot see
        // zero too early.
        job.pending = job.count;
        if (!workers_.empty()) queue_.push_back(&job);
    }
    if (!workers_.empty()) {
        // Wake as many workers as there are tasks for, beyond the caller's.
        if (job.count - (help ? 1 : 0) >= static_cast<int>(workers_.size()))
            work_.notify_all();
        else
            for (int k = help ? 1 : 0; k < job.count; ++k) work_.notify_one();
    }
    // A started batch returns here, but with no workers the caller runs every task below, even for
    // Start.
    if (!help && !workers_.empty()) return;
    while (true) {
        int i;
        {
            std::lock_guard lock(mutex_);
            i = TakeTask(job);
        }
        if (i < 0) break;
        RunTask(job, i);
    }
    // Workers may still be running indexes they took before the caller ran out, so the caller
    // waits for pending to reach zero.
    WaitJob(job);
    // For a batch, the error stays in the job for TBatch::Wait; ForEach rethrows it here.
    if (help && job.error) std::rethrow_exception(job.error);
}

TThreadPool::TBatch TThreadPool::StartJob(int count, std::shared_ptr<TOwnedBase> owned, void* task,
                                          TCall call) {
    auto state = std::make_shared<TBatch::TState>(task, call, std::max(count, 0));
    state->job.owned = std::move(owned);
    // For a count of zero, nothing is queued and pending stays 0, so Done answers true at once.
    if (count > 0) Run(state->job, false);
    return TBatch(*this, std::move(state));
}

TThreadPool::TBatch::TBatch(TThreadPool& pool, std::shared_ptr<TState> state)
    : pool_(&pool), state_(std::move(state)) {}

TThreadPool::TBatch::~TBatch() {
    // A moved-from batch has no state and waits for nothing.
    if (!state_) return;
    try {
        Wait();
    } catch (...) {
        // Whoever wanted the error asked Wait for it.
    }
}

bool TThreadPool::TBatch::Done() const {
    std::lock_guard lock(pool_->mutex_);
    return state_->job.pending == 0;
}

void TThreadPool::TBatch::Wait() {
    pool_->WaitJob(state_->job);
    std::exception_ptr error;
    {
        std::lock_guard lock(pool_->mutex_);
        // The swap clears the stored error, so a second Wait does not throw it again.
        std::swap(error, state_->job.error);
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace tessara
