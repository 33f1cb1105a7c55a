// Times `qorva check` on many small holder reports against a few large ones of the same total
// size, so that any step that grows with reports x rows shows at once, and `--json` against
// the table on the same file. The runs of both files alternate, best of three, so that a
// change in the machine's load touches both alike.
// Usage: qorva-reports-bench [REPORTS] [PROPERTIES_PER_SMALL_REPORT] (default 6000 and 5)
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

struct Sample {
  fs::path file;
  std::uint64_t lines = 0;
  double load = 1e9, table = 1e9, json = 1e9;
  std::uint64_t json_bytes = 0;
};

// Runs the whole program; returns its wall time.
double TimeQorva(const std::string& args, const fs::path& out) {
  const std::string command =
      std::string("'") + QORVA_BIN + "' " + args + " >'" + out.string() + "'";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = Seconds(start);
  if (status == -1) std::printf("qorva did not run\n");
  return seconds;
}

void MeasureOnce(Sample& s) {
  const std::string quoted = "'" + s.file.string() + "'";
  auto start = std::chrono::steady_clock::now();
  {
    qorva::TdmEncryptor module;
    if (!module.LoadQORVAFile(s.file.string())) std::printf("load failed\n");
  }
  s.load = std::min(s.load, Seconds(start));
  s.table = std::min(s.table, TimeQorva("check " + quoted, "/dev/null"));
  s.json = std::min(s.json, TimeQorva("check --json " + quoted, "/dev/null"));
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
    TimeQorva("check --json '" + s->file.string() + "'", dir / "out.json");
    s->json_bytes = fs::file_size(dir / "out.json");
  }

  std::printf("%-14s %9s %9s %13s %19s %12s\n", "", "lines", "loader", "qorva check",
              "qorva check --json", "JSON");
  for (const auto& [name, s] : {std::pair{"4 reports", &few}, std::pair{"many reports", &many}})
    std::printf("%-14s %9llu %8.3fs %12.3fs %18.3fs %9.1f MB\n", name,
                static_cast<unsigned long long>(s->lines), s->load, s->table, s->json,
                s->json_bytes / 1e6);
  const double json_over_table = many.json / many.table;
  const double per_line_many = many.table / static_cast<double>(many.lines);
  const double per_line_few = few.table / static_cast<double>(few.lines);
  const double small_over_large = per_line_many / per_line_few;
  std::printf("table per line: %.3f us on 4 reports, %.3f us on many\n", per_line_few * 1e6,
              per_line_many * 1e6);
  std::printf("many reports: --json / table = %.2fx (at most %.1fx: %s)\n", json_over_table,
              kJsonOverTable, Verdict(json_over_table, kJsonOverTable));
  std::printf("table per line, many / 4 reports = %.2fx (at most %.1fx: %s)\n", small_over_large,
              kSmallOverLarge, Verdict(small_over_large, kSmallOverLarge));
  fs::remove_all(dir);
  return 0;
}
