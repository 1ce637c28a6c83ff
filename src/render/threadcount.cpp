// The run's thread count, from the affinity mask and OMP_NUM_THREADS.
#include "render/threadcount.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#elif defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten/threading.h>
#endif

namespace zoomqt {

namespace {

// White space as the C library's isspace has it in the "C" locale.
bool iswhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result is a view into the caller's characters, not a copy, and is empty when s is all white
// space.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && iswhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && iswhite(s.back())) s.remove_suffix(1);
  return s;
}

// One entry of the list: optional '+', decimal digits, 1 to INT_MAX; 0 if not.
int positivenumber(std::string_view entry) {
  entry = trimmed(entry);
  // std::from_chars takes no leading '+', so it is dropped here; only one is, so "++4" fails the
  // digit test below.
  if (!entry.empty() && entry.front() == '+') entry.remove_prefix(1);
  if (entry.empty() || entry.front() < '0' || entry.front() > '9') return 0;
  int value = 0;
  const auto [stop, error] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
  // The number must fill the entry: "4x" stops at the x and gives 0, and 2147483648 sets error
  // where int has 32 bits.
  if (error != std::errc{} || stop != entry.data() + entry.size() || value <= 0) return 0;
  return value;
}

int hardwarecores() {
  // The standard lets this return 0 when the count is unknown.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n > INT_MAX ? INT_MAX : n);
}

}  // namespace

int threadsetting(const char* value) {
  if (value == nullptr) return 0;
  std::string_view rest(value);
  int first = 0;
  for (;;) {
    const std::size_t comma = rest.find(',');
    // Without a comma the count is npos, so substr takes all that is left; after "4," that is an
    // empty entry, which voids the list.
    const int n = positivenumber(rest.substr(0, comma));
    if (n == 0) return 0;
    // Later entries are still checked before the first is returned: "4,2" gives 4, but "4,x" gives
    // 0.
    if (first == 0) first = n;
    if (comma == std::string_view::npos) return first;
    rest.remove_prefix(comma + 1);
  }
}

int availablecores() {
  if (!WITHTHREADS) return 1;
#if defined(__linux__)
  // The mask may be wider than cpu_set_t's 1,024 processors: grow until it fits.
  for (int processors = CPU_SETSIZE; processors <= (1 << 20); processors *= 2) {
    cpu_set_t* mask = CPU_ALLOC(processors);
    if (mask == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(processors);
    CPU_ZERO_S(size, mask);
    const bool read = sched_getaffinity(0, size, mask) == 0;
    // errno is read before CPU_FREE, which might change it. EINVAL is taken as a mask too small,
    // the one failure worth another, doubled try.
    const bool toonarrow = !read && errno == EINVAL;
    const int count = read ? CPU_COUNT_S(size, mask) : 0;
    CPU_FREE(mask);
    if (read) return count > 0 ? count : 1;
    if (!toonarrow) break;
  }
  return hardwarecores();
#elif defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  // A zero mask names no processor, so it falls through to the hardware's count.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<int>(__builtin_popcountll(static_cast<unsigned long long>(process)));
  }
  return hardwarecores();
#elif defined(__EMSCRIPTEN_PTHREADS__)
  const int n = emscripten_num_logical_cores();
  return n > 0 ? n : hardwarecores();
#else
  return hardwarecores();
#endif
}

int runthreadcount() {
  if (!WITHTHREADS) return 1;
  const int set = threadsetting(std::getenv("OMP_NUM_THREADS"));
  // The setting is not capped by the processors: 64 on a machine with 4 gives 64.
  return set != 0 ? set : availablecores();
}

}  // namespace zoomqt
