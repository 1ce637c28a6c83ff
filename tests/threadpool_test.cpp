// The worker crew: every thread runs every task exactly once, what the owner
// wrote before start is seen by the workers and what they wrote is seen
// after join, and join returns only once every worker is done, at crew sizes
// that fill the wake-up tree partly and fully.
#include "render/threadpool.h"
#include "testkit/buildlimits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace zoomqt {
namespace {

// Each thread of a round takes a slot, checks the round's input and leaves
// its mark.
struct roundrecord {
  int round = 0;                       // written by the owner before start
  std::atomic<int> taken{0};           // slots handed out this round
  std::vector<int> seenround;          // per slot: the round its thread saw
  std::atomic<int> calls{0};           // task calls over all rounds
};

void recordround(void* context) {
  auto& r = *static_cast<roundrecord*>(context);
  const int slot = r.taken.fetch_add(1, std::memory_order_relaxed);
  r.calls.fetch_add(1, std::memory_order_relaxed);
  if (slot < static_cast<int>(r.seenround.size())) r.seenround[static_cast<std::size_t>(slot)] = r.round;
}

class ThreadPoolSizes : public ::testing::TestWithParam<int> {};

TEST_P(ThreadPoolSizes, EveryThreadRunsEveryTaskOnceAndSeesItsInput) {
  const int threads = GetParam();
  if (threads > 1 && testkit::NOTHREADS) GTEST_SKIP() << testkit::NOTHREADS;
  threadpool pool(threads);
  EXPECT_EQ(pool.threads(), threads);
  roundrecord r;
  r.seenround.assign(static_cast<std::size_t>(threads) + 1, -1);
  constexpr int ROUNDS = 200;
  for (int round = 0; round < ROUNDS; ++round) {
    r.round = round;
    r.taken.store(0, std::memory_order_relaxed);
    if (round % 2 == 0) {
      pool.run(recordround, &r);
    } else {
      pool.start(recordround, &r);
      EXPECT_TRUE(pool.started());
      pool.join();
    }
    EXPECT_FALSE(pool.started());
    ASSERT_EQ(r.taken.load(), threads) << "round " << round;
    for (int s = 0; s < threads; ++s) ASSERT_EQ(r.seenround[static_cast<std::size_t>(s)], round) << "slot " << s;
    EXPECT_EQ(r.seenround[static_cast<std::size_t>(threads)], -1);
  }
  EXPECT_EQ(r.calls.load(), ROUNDS * threads);
}

// A task whose workers' shares outlast the owner's by far: the owner's share
// returns at once, each worker's only after a pause, and each worker counts
// itself done at its very end.
struct slowworkers {
  std::thread::id owner = std::this_thread::get_id();
  std::atomic<int> done{0};
};

void finishlate(void* context) {
  auto& s = *static_cast<slowworkers*>(context);
  if (std::this_thread::get_id() == s.owner) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  s.done.fetch_add(1, std::memory_order_relaxed);
}

// A join that returned after its own share without waiting for the workers
// would find none of them done.
TEST_P(ThreadPoolSizes, JoinReturnsOnlyOnceEveryWorkerIsDone) {
  const int threads = GetParam();
  if (threads > 1 && testkit::NOTHREADS) GTEST_SKIP() << testkit::NOTHREADS;
  threadpool pool(threads);
  for (int round = 0; round < 3; ++round) {
    slowworkers s;
    if (round % 2 == 0) {
      pool.run(finishlate, &s);
    } else {
      pool.start(finishlate, &s);
      pool.join();
    }
    EXPECT_EQ(s.done.load(), threads - 1) << "round " << round;
  }
}

// 1: no workers; 2, 3: those the owner wakes; 4, 8: the second level in
// part; 15: two levels, full; 16: a third level.
INSTANTIATE_TEST_SUITE_P(CrewSizes, ThreadPoolSizes, ::testing::Values(1, 2, 3, 4, 8, 15, 16));

TEST(ThreadPool, ATaskStartedAndNeverJoinedIsFinishedByTheWorkers) {
  if (testkit::NOTHREADS) GTEST_SKIP() << testkit::NOTHREADS;
  roundrecord r;
  r.seenround.assign(8, -1);
  r.round = 7;
  {
    threadpool pool(5);
    pool.start(recordround, &r);
  }
  // The four workers ran it; the owner never did.
  EXPECT_EQ(r.calls.load(), 4);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(r.seenround[static_cast<std::size_t>(s)], 7);
}

TEST(ThreadPool, JoinWithoutStartDoesNothing) {
  if (testkit::NOTHREADS) GTEST_SKIP() << testkit::NOTHREADS;
  roundrecord r;
  r.seenround.assign(4, -1);
  threadpool pool(3);
  pool.join();
  EXPECT_EQ(r.calls.load(), 0);
  EXPECT_FALSE(pool.started());
}

}  // namespace
}  // namespace zoomqt
