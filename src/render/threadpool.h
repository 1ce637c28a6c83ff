// A fixed crew of worker threads, started once, that run one task at a time
// together with the thread that owns the crew.
//
// start hands a task to every worker and returns at once, so the owner can
// go on with other work while the workers compute; join runs the same task
// on the owner too and returns when every worker has returned from it. The
// task is the same function on every thread: it shares its work out itself
// (render/orbit.h's queue). Idle workers sleep, each on a condition variable
// of its own: nothing spins while the owner works alone. (Not
// std::atomic::wait: where the C++ library has no futex behind it, as with
// mingw-w64's, its waiters were seen to miss their wake-up and the run to
// stop for ever.)
//
// The wake-up is passed on down a tree: the owner wakes two workers, and
// each woken worker wakes up to six more before it starts on the task.
// Waking a sleeping thread costs the waker a system call and, on another
// core, an interrupt to it (some 7 microseconds each in a profile on a
// virtual machine), so the owner pays for two, not for every worker, and
// goes on with its own work sooner; six a worker keeps the tree two levels
// deep for 14 workers, since each level adds a wake-up's latency before the
// last workers start. The crew starts down the same tree: the owner starts
// its two workers, and each worker starts its own before anything else, so
// the owner pays for two thread starts, not for every worker, and a task
// handed out before a worker is up waits for it in its slot.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "render/threadcount.h"  // runthreadcount, the size of a run's crew

namespace zoomqt {

class threadpool {
 public:
  using task = void (*)(void* context);

  // threads counts the owner: threads - 1 workers are started (none for 1).
  explicit threadpool(int threads);
  ~threadpool();
  threadpool(const threadpool&) = delete;
  threadpool& operator=(const threadpool&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Hands the task to the workers. The task started before must be joined.
  void start(task t, void* context);
  // Runs the started task on this thread as well, then waits for the
  // workers to finish it. Does nothing when no task is started.
  void join();
  // start then join.
  void run(task t, void* context) {
    start(t, context);
    join();
  }
  bool started() const { return started_; }

 private:
  // Sleeps until a counter moves: wait answers once it differs from old;
  // moved must follow every change the waiters look for.
  struct counterwait {
    std::mutex lock;
    std::condition_variable moved_;
    void wait(const std::atomic<std::uint32_t>& counter, std::uint32_t old) {
      std::unique_lock<std::mutex> held(lock);
      moved_.wait(held, [&] { return counter.load(std::memory_order_acquire) != old; });
    }
    void moved() {
      // Taking the lock orders the change before any waiter's next look.
      { std::lock_guard<std::mutex> held(lock); }
      moved_.notify_all();
    }
  };

  // Where one worker sleeps: the generation it was last told, under the
  // lock that also orders the task's publication before the worker's look.
  struct alignas(64) wakeslot {
    std::mutex lock;
    std::condition_variable told;
    std::uint32_t generation = 0;
  };
  // The owner starts and wakes the first OWNERFANOUT workers; worker k the
  // next WORKERFANOUT after those of the workers before it.
  static constexpr int OWNERFANOUT = 2, WORKERFANOUT = 6;
  // The workers below worker k (the owner is k = -1): first to last - 1.
  std::pair<int, int> children(int k) const;
  // Starts them, the first thing each of those does in turn.
  void startchildren(int k);
  // Wakes them.
  void wakechildren(int k, std::uint32_t generation);
  // Until every worker has returned from the current task.
  void waitforworkers();
  void work(int k);

  task task_ = nullptr;
  void* context_ = nullptr;
  bool started_ = false;
  bool stopping_ = false;
  std::uint32_t generation_ = 0;            // one more for each task, and for the stop
  std::atomic<std::uint32_t> running_{0};  // workers still in the current task
  counterwait taskdone_;
  std::vector<std::unique_ptr<wakeslot>> slots_;
  std::vector<std::thread> workers_;
};

}  // namespace zoomqt
