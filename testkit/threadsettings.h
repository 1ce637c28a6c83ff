// Values of OMP_NUM_THREADS and the count each gives, for the tests of the
// run's thread count: GCC 12's libgomp answers omp_get_max_threads so for
// each (threadsettingprocess_test checks that, a process a value). Counts
// beyond an int are left out: libgomp wraps them into an int, the library
// gives none for them (threadsetting_test).
#pragma once

#include <ostream>
#include <vector>

namespace zoomqt::testkit {

struct threadsettingcase {
  const char* value;
  int count;  // 0: gives none, the processors' count stands
};

inline void PrintTo(const threadsettingcase& c, std::ostream* out) { *out << '"' << c.value << '"'; }

inline std::vector<threadsettingcase> threadsettingcases() {
  return {
      {"4", 4},      {" 4", 4},      {"4 ", 4},         {"\t4\n", 4}, {"+4", 4},     {"07", 7},    {"1", 1},
      {"1000", 1000}, {"3,2", 3},    {"3, 2", 3},       {" 3 , 2 ", 3}, {"3,2,1", 3}, {"3,+2", 3},
      {"2147483647", 2147483647},
      {"", 0},       {" ", 0},       {"0", 0},          {"00", 0},    {"-4", 0},     {"+", 0},     {"+ 4", 0},
      {"0x4", 0},    {"4abc", 0},    {"abc", 0},        {"1e2", 0},   {"4.0", 0},    {"3,", 0},    {",3", 0},
      {"3,,2", 0},   {"3,0", 0},     {"3,-2", 0},       {"2,abc", 0}, {"3,99999999999999999999", 0},
      {"99999999999999999999", 0},
  };
}

}  // namespace zoomqt::testkit
