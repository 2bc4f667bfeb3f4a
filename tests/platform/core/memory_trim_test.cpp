// The heap gives freed memory back: pages freed inside the heap (below a block still in use,
// so the heap's top cannot simply shrink) leave the process once releaseFreedMemory runs, and
// a freed block at the top goes back on its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/memory_trim.h"

namespace {

double residentMiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return read == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FC_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(FC_SANITIZED_HEAP)
constexpr bool kOwnAllocator = false;  // the sanitizer's allocator keeps freed memory quarantined
#else
constexpr bool kOwnAllocator = true;
#endif

TEST(MemoryTrimTest, FreedHeapPagesLeaveTheProcess) {
  if (!kOwnAllocator || residentMiB() < 0) GTEST_SKIP() << "needs glibc's allocator and /proc";
  constexpr int kBlocks = 4096;
  constexpr size_t kBlock = 8 * 1024;  // under the size the allocator maps on its own
  std::vector<char*> blocks(kBlocks);
  for (char*& b : blocks) {
    b = new char[kBlock];
    std::memset(b, 1, kBlock);
  }
  char* last = new char[kBlock];  // keeps the heap's top in use
  std::memset(last, 1, kBlock);
  const double full = residentMiB();
  for (char* b : blocks) delete[] b;
  fc::releaseFreedMemory();
  const double released = residentMiB();
  EXPECT_LT(released, full - 20) << "resident " << full << " MiB with the blocks, " << released << " after";
  delete[] last;
}

}  // namespace
