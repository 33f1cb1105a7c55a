// Times `qorva check` on many small holder reports against a few large ones of the same total
// size, so that any step that grows with reports x rows shows at once, and `--json` against
// the table on the same file. The runs of both files alternate, best of three, so that a
// change in the machine's load touches both alike.
// Usage: qorva-reports-bench [REPORTS] [PROPERTIES_PER_SMALL_REPORT] (default 6000 and 5)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dEncryptor.h"
#include "report_writer.h"
#include "w_dialog.h"

namespace fs = std::filesystem;

namespace {

// What the programs must keep to: --json at most this many times the table on the small
// reports, and the table per line on them at most this many times its cost on the large ones.
constexpr double kJsonOverTable = 1.5;
constexpr double kSmallOverLarge = 2.0;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes `reports` reports sharing `properties` properties evenly; returns the bytes written.
std::uint64_t WriteFile(const fs::path& file, std::uint64_t reports, std::uint64_t properties) {
  std::ofstream out(file, std::ios::binary);
  std::uint64_t bytes = 0;
  for (std::uint64_t r = 0; r < reports; ++r)
    bytes += qorva::gen::WriteSyntheticReport(out, r + 1, properties / reports);
  return bytes;
}

std::uint64_t CountLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::uint64_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// Best of three of each: wall time, and the CPU time of the program (user and system),
// which a busy machine disturbs less.
struct Time {
  double wall = 1e9, cpu = 1e9;
};

struct Sample {
  fs::path file;
  std::uint64_t lines = 0;
  double load = 1e9;
  Time table, json;
  std::uint64_t json_bytes = 0;
};

double ChildrenCpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the whole program, keeping the best times.
void TimeQorva(const std::string& args, const fs::path& out, Time& best) {
  const std::string command =
      std::string("'") + QORVA_BIN + "' " + args + " >'" + out.string() + "'";
  const double cpu = ChildrenCpu();
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  best.wall = std::min(best.wall, Seconds(start));
  best.cpu = std::min(best.cpu, ChildrenCpu() - cpu);
  if (status == -1) std::printf("qorva did not run\n");
}

void MeasureOnce(Sample& s) {
  const std::string quoted = "'" + s.file.string() + "'";
  auto start = std::chrono::steady_clock::now();
  {
    qorva::TdmEncryptor module;
    if (!module.LoadQORVAFile(s.file.string())) std::printf("load failed\n");
  }
  s.load = std::min(s.load, Seconds(start));
  TimeQorva("check " + quoted, "/dev/null", s.table);
  TimeQorva("check --json " + quoted, "/dev/null", s.json);
}

const char* Verdict(double ratio, double limit) { return ratio <= limit ? "ok" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t reports = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 6000;
  const std::uint64_t per_report = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 5;
  const std::uint64_t properties = reports * per_report;
  const fs::path dir = fs::temp_directory_path() / "qorva-reports-bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  Sample few, many;
  few.file = dir / "few.txt";
  many.file = dir / "many.txt";
  const std::uint64_t many_bytes = WriteFile(many.file, reports, properties);
  // As many bytes in 4 reports: properties sized by a trial report's bytes per property.
  std::ostringstream trial;
  const double per_property =
      static_cast<double>(qorva::gen::WriteSyntheticReport(trial, 1, 1000)) / 1000;
  const std::uint64_t few_bytes =
      WriteFile(few.file, 4, static_cast<std::uint64_t>(many_bytes / per_property));
  few.lines = CountLines(few.file);
  many.lines = CountLines(many.file);
  std::printf("%llu reports of %llu properties (%.1f MB) against 4 reports (%.1f MB); best of 3\n",
              static_cast<unsigned long long>(reports), static_cast<unsigned long long>(per_report),
              many_bytes / 1e6, few_bytes / 1e6);

  for (int run = 0; run < 3; ++run) {
    MeasureOnce(few);
    MeasureOnce(many);
  }
  for (Sample* s : {&few, &many}) {
    Time ignored;
    TimeQorva("check --json '" + s->file.string() + "'", dir / "out.json", ignored);
    s->json_bytes = fs::file_size(dir / "out.json");
  }

  std::printf("%-14s %9s %9s %21s %21s %9s\n", "", "lines", "loader", "qorva check (CPU)",
              "--json (CPU)", "JSON");
  for (const auto& [name, s] : {std::pair{"4 reports", &few}, std::pair{"many reports", &many}})
    std::printf("%-14s %9llu %8.3fs %9.3fs (%.3fs) %9.3fs (%.3fs) %6.1f MB\n", name,
                static_cast<unsigned long long>(s->lines), s->load, s->table.wall, s->table.cpu,
                s->json.wall, s->json.cpu, s->json_bytes / 1e6);
  for (const auto& [what, pick] : {std::pair{"wall", &Time::wall}, std::pair{"CPU", &Time::cpu}}) {
    const double json_over_table = many.json.*pick / many.table.*pick;
    const double small_over_large = (many.table.*pick / static_cast<double>(many.lines)) /
                                    (few.table.*pick / static_cast<double>(few.lines));
    std::printf(
        "%s time: many reports --json / table = %.2fx (at most %.1fx: %s); table per "
        "line, many / 4 reports = %.2fx (at most %.1fx: %s)\n",
        what, json_over_table, kJsonOverTable, Verdict(json_over_table, kJsonOverTable),
        small_over_large, kSmallOverLarge, Verdict(small_over_large, kSmallOverLarge));
  }
  fs::remove_all(dir);
  return 0;
}
