#include "platform/core/worker_pool.h"

#include <algorithm>
#include <system_error>

#include <unistd.h>

namespace fc {

WorkerPool& WorkerPool::shared() {
  static WorkerPool pool;
  return pool;
}

unsigned WorkerPool::hardwareThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;
#else
  return std::max(1u, std::thread::hardware_concurrency());
#endif
}

WorkerPool::WorkerPool() : owner_(getpid()) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Threads inherited through fork() do not exist in the child; only the owner joins.
  if (getpid() == owner_)
    for (std::thread& t : threads_) t.join();
  else
    for (std::thread& t : threads_) t.detach();
}

int WorkerPool::threadCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(threads_.size());
}

void WorkerPool::run(int helpers, const std::function<void()>& work) {
  if (helpers <= 0 || getpid() != owner_) {
    work();
    return;
  }
  std::lock_guard serial(runMutex_);
  {
    std::lock_guard lock(mutex_);
    while (static_cast<int>(threads_.size()) < helpers) {
      try {
        threads_.emplace_back([this] { loop(); });
      } catch (const std::system_error&) {
        break;  // fewer helpers, same result
      }
    }
    job_ = &work;
    unclaimed_ = std::min(helpers, static_cast<int>(threads_.size()));
    ++generation_;
  }
  wake_.notify_all();
  work();
  std::unique_lock lock(mutex_);
  // The caller's own call has drained the shared work; threads that have not woken yet
  // would find nothing, so they are not waited for.
  unclaimed_ = 0;
  done_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
}

void WorkerPool::loop() {
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || (generation_ != seen && unclaimed_ > 0); });
    if (stop_) return;
    seen = generation_;
    --unclaimed_;
    ++running_;
    const std::function<void()>* job = job_;
    lock.unlock();
    (*job)();
    lock.lock();
    if (--running_ == 0) done_.notify_all();
  }
}

}  // namespace fc
