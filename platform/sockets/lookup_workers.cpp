// Lookup threads kept for reuse. Each waits on a condition variable for a job and ends after
// two minutes without one. Their state is shared: every thread holds it, so it outlives the
// statics at the process's exit while threads still wait.
#include "platform/sockets/detail/lookup_workers.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::resolver {
namespace {

constexpr std::chrono::minutes IDLE_LIFETIME{2};

struct Job {
    std::function<void()> work;
    std::function<void()> tell;
};

struct Workers {
    std::mutex mutex;
    std::condition_variable jobWaiting;
    std::deque<Job> jobs;
    int idle = 0;  // threads waiting for a job that none has claimed yet
};

// Takes jobs until one waited IDLE_LIFETIME in vain; every job it takes was claimed for it,
// or for another idle thread of which it is as good as any.
void Serve(const std::shared_ptr<Workers>& workers, Job job) {
    for (;;) {
        job.work();
        {
            std::lock_guard lock(workers->mutex);
            ++workers->idle;
        }
        job.tell();
        job = {};
        std::unique_lock lock(workers->mutex);
        const auto end = std::chrono::steady_clock::now() + IDLE_LIFETIME;
        if (!workers->jobWaiting.wait_until(lock, end, [&] { return !workers->jobs.empty(); })) {
            --workers->idle;
            return;
        }
        job = std::move(workers->jobs.front());
        workers->jobs.pop_front();
    }
}

const std::shared_ptr<Workers>& SharedWorkers() {
    static const std::shared_ptr<Workers> workers = std::make_shared<Workers>();
    return workers;
}

}  // namespace

void RunOnLookupThread(std::function<void()> work, std::function<void()> tell) {
    const std::shared_ptr<Workers>& workers = SharedWorkers();
    Job job{std::move(work), std::move(tell)};
    {
        std::unique_lock lock(workers->mutex);
        if (workers->idle > 0) {
            --workers->idle;
            workers->jobs.push_back(std::move(job));
            // Woken after the unlock, the thread finds the mutex free.
            lock.unlock();
            workers->jobWaiting.notify_one();
            return;
        }
    }
    std::thread([workers = workers, job = std::move(job)]() mutable {
        Serve(workers, std::move(job));
    }).detach();
}

}  // namespace platform::resolver
