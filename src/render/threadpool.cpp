// The worker crew. Each wake-up slot's lock publishes the task to the worker
// it wakes (the owner's writes before start reach the workers down the
// tree, lock by lock), and the running counter its end (acq_rel down,
// acquire in join), so whatever the owner wrote before start is seen by the
// workers, and whatever they wrote in the task is seen by the owner after
// join.
#include "render/threadpool.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include "render/fpenvironment.h"

namespace zoomqt {

threadpool::threadpool(int threads) {
  for (int k = 1; k < threads; ++k) slots_.push_back(std::make_unique<wakeslot>());
  workers_.resize(slots_.size());
  startchildren(-1);
}

threadpool::~threadpool() {
  // A task started and never joined is finished by the workers alone.
  waitforworkers();
  stopping_ = true;
  wakechildren(-1, ++generation_);
  // In order, so that each worker's parent, which started it, is joined
  // before its std::thread is read.
  for (std::thread& t : workers_) t.join();
}

std::pair<int, int> threadpool::children(int k) const {
  const int n = static_cast<int>(slots_.size());
  const int first = k < 0 ? 0 : OWNERFANOUT + k * WORKERFANOUT;
  return {std::min(n, first), std::min(n, k < 0 ? OWNERFANOUT : first + WORKERFANOUT)};
}

void threadpool::startchildren(int k) {
  const auto [first, last] = children(k);
  for (int child = first; child < last; ++child)
    workers_[static_cast<std::size_t>(child)] = std::thread([this, child] { work(child); });
}

void threadpool::wakechildren(int k, std::uint32_t generation) {
  const auto [first, last] = children(k);
  for (int child = first; child < last; ++child) {
    wakeslot& slot = *slots_[static_cast<std::size_t>(child)];
    {
      const std::lock_guard<std::mutex> held(slot.lock);
      slot.generation = generation;
    }
    slot.told.notify_one();
  }
}

void threadpool::waitforworkers() {
  for (std::uint32_t r = running_.load(std::memory_order_acquire); r != 0; r = running_.load(std::memory_order_acquire))
    taskdone_.wait(running_, r);
}

void threadpool::start(task t, void* context) {
  task_ = t;
  context_ = context;
  started_ = true;
  if (workers_.empty()) return;
  running_.store(static_cast<std::uint32_t>(workers_.size()), std::memory_order_relaxed);
  wakechildren(-1, ++generation_);
}

void threadpool::join() {
  if (!started_) return;
  task_(context_);
  waitforworkers();
  started_ = false;
}

void threadpool::work(int k) {
  startchildren(k);
#if defined(__linux__)
  // Batch scheduling: the same share of the processor, but a worker woken
  // for a round does not preempt the thread that woke it, which goes on
  // with the frame's sequential steps.
  const sched_param batch{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
  // The C library's allocator sets up a thread's own cache at the thread's
  // first call, and std::thread's first call on a worker frees its start-up
  // record on the way out: at the crew's end, with the owner waiting in the
  // destructor and every worker mapping memory at once. Made here, it is
  // made while the owner renders the first frame.
  ::operator delete(::operator new(1));
  wakeslot& slot = *slots_[static_cast<std::size_t>(k)];
  std::uint32_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> held(slot.lock);
      slot.told.wait(held, [&] { return slot.generation != seen; });
      seen = slot.generation;
    }
    // Passed on first, so the workers below start as early as they can.
    // The task and the stop were written before the owner's wake-up; each
    // slot's lock carries them on down the tree.
    wakechildren(k, seen);
    if (stopping_) return;
    // The numeric model's environment, whatever the thread was started in.
    usemodelenvironment();
    task_(context_);
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) taskdone_.moved();
  }
}

}  // namespace zoomqt
