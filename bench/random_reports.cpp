// Writes a file of random holder reports (see random_report.h).
// Usage: qorva-random-reports SEED REPORTS OUT
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "random_report.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qorva-random-reports SEED REPORTS OUT\n");
    return 64;
  }
  std::ofstream out(argv[3], std::ios::binary);
  qorva::gen::WriteRandomReports(out, std::strtoull(argv[1], nullptr, 10),
                                 std::strtoull(argv[2], nullptr, 10));
  out.flush();
  if (!out) {
    std::fprintf(stderr, "qorva-random-reports: cannot write %s\n", argv[3]);
    return 2;
  }
  return 0;
}
