#include "platform/core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace fc {
namespace {

// Items pulled from a shared counter, as the pool's users do; each item notes its thread.
struct Items {
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  int count;
  explicit Items(int n) : count(n) {}
  void work() {
    for (int i = next++; i < count; i = next++) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));  // long enough to share
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      ++done;
    }
  }
};

TEST(WorkerPool, EveryItemIsDoneOnceAndLaterRunsReuseTheSameThreads) {
  WorkerPool pool;
  std::set<std::thread::id> helpersEver;
  for (int run = 0; run < 20; ++run) {
    Items items(64);
    pool.run(3, [&] { items.work(); });
    ASSERT_EQ(items.done.load(), 64);
    EXPECT_LE(items.threads.size(), 4u) << "the caller and at most three helpers";
    for (std::thread::id id : items.threads)
      if (id != std::this_thread::get_id()) helpersEver.insert(id);
  }
  // New threads every run would show up here as up to 60 different ids.
  EXPECT_LE(helpersEver.size(), 3u);
  EXPECT_EQ(pool.threadCount(), 3);
}

TEST(WorkerPool, NoHelpersMeansTheCallerAloneAndNoThreads) {
  WorkerPool pool;
  Items items(10);
  pool.run(0, [&] { items.work(); });
  EXPECT_EQ(items.done.load(), 10);
  ASSERT_EQ(items.threads.size(), 1u);
  EXPECT_EQ(*items.threads.begin(), std::this_thread::get_id());
  EXPECT_EQ(pool.threadCount(), 0);
}

}  // namespace
}  // namespace fc
