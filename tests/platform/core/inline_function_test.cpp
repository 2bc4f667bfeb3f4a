/*
 * Checks where a move-only style callable wrapper keeps its capture, and that the capture is
 * destroyed once. A shared_ptr inside each capture acts as the probe: its use count shows leftover
 * copies or missed destruction. The binary's allocation counter shows whether the heap was
 * touched.
 */
#include "platform/core/inline_function.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

// Counts this test binary's heap allocations (one definition of the global operator new).
#include "bench/alloc_counter.h"

namespace fc {
namespace {

TEST(InlineFunction, SmallCapturesLiveInsideAndMoveWithoutTheHeap) {
  auto owned = std::make_shared<int>(7);
  // Read after make_shared, whose own allocation must not count.
  const long before = bench::allocationTotals().count;
  InlineFunction<int(int), 48> f = [owned](int x) { return *owned + x; };
  InlineFunction<int(int), 48> g = std::move(f);
  EXPECT_EQ(bench::allocationTotals().count, before) << "a 16-byte capture is kept inline";
  EXPECT_FALSE(f);
  ASSERT_TRUE(g);
  EXPECT_EQ(g(1), 8);
  EXPECT_EQ(owned.use_count(), 2) << "moving relocates the capture, no copy left behind";
  g = nullptr;
  EXPECT_EQ(owned.use_count(), 1) << "reset destroys the capture once";
}

TEST(InlineFunction, LargeCapturesGoToTheHeapAndAreStillDestroyedOnce) {
  auto owned = std::make_shared<int>(1);
  std::array<char, 200> payload{};
  payload[199] = 5;
  {
    // The array and the shared_ptr together far exceed the 48 inline bytes.
    InlineFunction<int(), 48> f = [owned, payload] { return payload[199] + *owned; };
    InlineFunction<int(), 48> g = std::move(f);
    EXPECT_EQ(g(), 6);
    EXPECT_EQ(owned.use_count(), 2);
  }
  EXPECT_EQ(owned.use_count(), 1);
}

TEST(InlineFunction, AnEmptyStdFunctionOrNullPointerGivesAnEmptyOne) {
  std::function<void()> empty;
  void (*none)() = nullptr;
  // Wrapped like any other callable, an empty std::function would test as true and throw only when
  // called.
  EXPECT_FALSE((InlineFunction<void()>(empty)));
  EXPECT_FALSE((InlineFunction<void()>(none)));
  int calls = 0;
  std::function<void()> some = [&] { ++calls; };
  InlineFunction<void()> wrapped = some;
  ASSERT_TRUE(wrapped);
  wrapped();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace fc
