// The worker crew. The generation counter publishes each task (release) and
// the running counter its end (acq_rel down, acquire in join), so whatever
// the owner wrote before start is seen by the workers, and whatever they
// wrote in the task is seen by the owner after join.
#include "render/threadpool.h"

#include <omp.h>

#include <chrono>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include "render/fpenvironment.h"

namespace zoomqt {

int runthreadcount() { return omp_get_max_threads(); }

threadpool::threadpool(int threads) {
  for (int k = 1; k < threads; ++k) workers_.emplace_back([this] { work(); });
}

threadpool::~threadpool() {
  // A task started and never joined is finished by the workers alone.
  for (std::uint32_t r = running_.load(std::memory_order_acquire); r != 0; r = running_.load(std::memory_order_acquire))
    taskdone_.wait(running_, r);
  stopping_ = true;
  generation_.fetch_add(1, std::memory_order_release);
  newtask_.moved();
  for (std::thread& t : workers_) t.join();
}

void threadpool::start(task t, void* context) {
  task_ = t;
  context_ = context;
  started_ = true;
  if (workers_.empty()) return;
  running_.store(static_cast<std::uint32_t>(workers_.size()), std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);
  newtask_.moved();
}

void threadpool::join() {
  if (!started_) return;
  const auto begin = std::chrono::steady_clock::now();
  task_(context_);
  for (std::uint32_t r = running_.load(std::memory_order_acquire); r != 0; r = running_.load(std::memory_order_acquire))
    taskdone_.wait(running_, r);
  started_ = false;
  joined_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - begin).count();
}

void threadpool::work() {
#if defined(__linux__)
  // Batch scheduling: the same share of the processor, but a worker woken
  // for a round does not preempt the thread that woke it, which goes on
  // with the frame's sequential steps.
  const sched_param batch{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
  std::uint32_t seen = 0;
  for (;;) {
    newtask_.wait(generation_, seen);
    seen = generation_.load(std::memory_order_acquire);
    if (stopping_) return;
    // The numeric model's environment, whatever the thread was started in.
    usemodelenvironment();
    task_(context_);
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) taskdone_.moved();
  }
}

}  // namespace zoomqt
