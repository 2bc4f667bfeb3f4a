#pragma once
// A process-wide set of long-lived worker threads for short parallel jobs (the navigation
// mesh's tiles at every level load). Threads are made on first need and kept, so each
// keeps its own malloc arena from one job to the next instead of leaving a fresh arena's
// pages behind at every load.
//
//   WorkerPool::shared().run(3, [&] { while (auto job = next()) build(*job); });
//
// run() calls `work` on the calling thread and on up to `helpers` pool threads at once and
// returns when every call has returned; `work` must be safe to run concurrently and should
// pull its items from a shared counter, so a thread that starts late finds nothing left.
// Runs are serialised. In a child process made by fork() (which has no pool threads) and
// when threads cannot be made, the caller does all the work alone.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace fc {

class WorkerPool {
 public:
  static WorkerPool& shared();
  /// Threads the machine runs at once; 1 in a build without threads (the browser's), where
  /// every job and every std::async runs on the calling thread.
  static unsigned hardwareThreads();
  /// std::launch::async where threads exist, deferred (run at get()) where they do not.
  static std::launch asyncPolicy() { return hardwareThreads() > 1 ? std::launch::async : std::launch::deferred; }

  WorkerPool();
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void run(int helpers, const std::function<void()>& work);
  /// Threads made so far (they are kept until the pool goes).
  int threadCount() const;

 private:
  void loop();

  std::mutex runMutex_;  // one run at a time
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  const std::function<void()>* job_ = nullptr;
  uint64_t generation_ = 0;
  int unclaimed_ = 0;  // pool threads still allowed to join the current run
  int running_ = 0;    // pool threads inside the current job
  bool stop_ = false;
  pid_t owner_;
};

}  // namespace fc
