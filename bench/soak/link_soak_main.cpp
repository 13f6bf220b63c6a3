// The fault soak of the ECU link (soak/link_soak.h), with its figures on stdout.
//
// Usage: link_soak [--seed N] [--count N] [--faults SHARE] [--dead SHARE] [--jobs N] [--show N]
//   --count   transactions of each kind (default 100000)
//   --faults  share of the replies spoilt (default 0.10)
//   --dead    share of the transactions during which the line goes dead (default 0.002)
//   --jobs    runs side by side, each with its own seed and its share of the count (default:
//             one per processor, at most 8); the figures are their sums
//   --show    print the exchanges of transaction N (one run)
// Each broken rule and each wrong value taken names the seed of its run and the transaction:
// `link_soak --jobs 1 --seed S --count C --show N` (C the count of that run) shows it again.
// The saves go to SOAK.ZEL in a scratch folder of each run, removed at the end. Exit status 1
// when a rule was broken, 2 on a bad command line.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/side_by_side.h"
#include "platform/dosfiles.h"
#include "scratch/folder.h"
#include "soak/link_soak.h"

namespace {

using Count = unsigned long long;

bool number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

int usage() {
  std::fprintf(
      stderr,
      "usage: link_soak [--seed N] [--count N] [--faults SHARE] [--dead SHARE] [--jobs N] [--show N]\n");
  return 2;
}

// One run in a scratch folder of its own, which is its current directory meanwhile.
soak::Figures run_in_scratch(const soak::Options& options) {
  std::optional<scratch::Folder> folder;
  try {
    folder.emplace("link-soak");
  } catch (const std::system_error& e) {
    soak::Figures failed;
    failed.violations.push_back("no scratch folder: " + e.code().message());
    return failed;
  }
  const std::filesystem::path start = std::filesystem::current_path();
  std::filesystem::current_path(folder->path());
  platform::dos::reload_drives();
  soak::Figures figures = soak::run(options);
  std::filesystem::current_path(start);
  return figures;
}

// The figures of a run as lines of text, for the pipe from a run to the whole.
std::string to_text(const soak::Figures& f) {
  std::ostringstream out;
  for (const auto& k : f.kinds)
    out << "k " << k.transactions << ' ' << k.sessions << ' ' << k.succeeded << ' ' << k.timed_out << ' '
        << k.requests << ' ' << k.spoilt << ' ' << k.duplicates << ' ' << k.wrong_accepted << '\n';
  out << 'f';
  for (auto n : f.faults) out << ' ' << n;
  out << "\nw " << f.still_whole << ' ' << f.dead_lines << ' ' << f.virtual_seconds << '\n';
  for (const auto& u : f.undetectable) out << "u " << u << '\n';
  for (const auto& v : f.violations) out << "v " << v << '\n';
  return out.str();
}

soak::Figures from_text(const std::string& text) {
  soak::Figures f;
  std::istringstream in(text);
  std::string line;
  std::size_t kind = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line.substr(std::min<std::size_t>(2, line.size())));
    switch (line.empty() ? ' ' : line[0]) {
      case 'k': {
        auto& k = f.kinds.at(kind++);
        fields >> k.transactions >> k.sessions >> k.succeeded >> k.timed_out >> k.requests >> k.spoilt >>
            k.duplicates >> k.wrong_accepted;
        break;
      }
      case 'f':
        for (auto& n : f.faults) fields >> n;
        break;
      case 'w':
        fields >> f.still_whole >> f.dead_lines >> f.virtual_seconds;
        break;
      case 'u':
        f.undetectable.push_back(line.substr(2));
        break;
      case 'v':
        f.violations.push_back(line.substr(2));
        break;
      default:
        break;
    }
  }
  return f;
}

// Runs `runs` side by side and adds up their figures.
soak::Figures run_all(const std::vector<soak::Options>& runs) {
  const std::vector<bench::Finished> finished =
      bench::run_side_by_side(runs.size(), [&](std::size_t i) { return to_text(run_in_scratch(runs[i])); });
  soak::Figures total;
  if (finished.size() != runs.size()) total.violations.push_back("a run could not be started");
  for (const bench::Finished& run : finished) {
    if (!run.ended_normally()) total.violations.push_back("a run ended abnormally");
    soak::add(total, from_text(run.text));
  }
  return total;
}

void print(const soak::Options& o, std::size_t jobs, const soak::Figures& f, double wall) {
  std::printf(
      "link soak: seed %llu, %llu transactions of each kind in %zu run%s, %.1f %% of the replies spoilt, "
      "%.2f %% of the transactions on a dead line\n\n",
      static_cast<Count>(o.seed), static_cast<Count>(o.per_kind), jobs, jobs == 1 ? "" : "s",
      o.fault_rate * 100, o.dead_rate * 100);
  std::printf("%-14s %12s %9s %10s %9s %10s %9s %10s %6s\n", "kind", "transactions", "sessions", "succeeded",
              "time-outs", "requests", "spoilt", "duplicates", "wrong");
  Count wrong = 0;
  for (int k = 0; k < soak::kKinds; ++k) {
    const auto& r = f.kinds[k];
    wrong += r.wrong_accepted;
    std::printf("%-14s %12llu %9llu %10llu %9llu %10llu %9llu %10llu %6llu\n",
                soak::kind_name(static_cast<soak::Kind>(k)), static_cast<Count>(r.transactions),
                static_cast<Count>(r.sessions), static_cast<Count>(r.succeeded),
                static_cast<Count>(r.timed_out), static_cast<Count>(r.requests), static_cast<Count>(r.spoilt),
                static_cast<Count>(r.duplicates), static_cast<Count>(r.wrong_accepted));
  }
  std::printf("\nspoilt replies by fault:");
  for (int k = 0; k < soak::kFaultClasses; ++k)
    std::printf("%s %s %llu", k ? "," : "", soak::fault_name(static_cast<soak::Fault>(k)),
                static_cast<Count>(f.faults[k]));
  std::printf("\nspoilt replies that still form a valid reply (no 8-bit sum can catch them): %llu\n",
              static_cast<Count>(f.still_whole));
  std::printf("dead lines: %llu\n", static_cast<Count>(f.dead_lines));
  std::printf("wrong values taken (misaligned replies, compensating faults): %llu%s\n", wrong,
              f.undetectable.empty() ? "" : "; the first ones of each run:");
  for (const auto& u : f.undetectable) std::printf("  %s\n", u.c_str());
  std::printf("rules broken: %zu\n", f.violations.size());
  for (const auto& v : f.violations) std::printf("  %s\n", v.c_str());
  if (jobs > 1)
    std::printf(
        "(run i has the seed %llu + i and about %llu transactions of each kind: rerun one with --jobs 1)\n",
        static_cast<Count>(o.seed), static_cast<Count>(o.per_kind / jobs));
  std::printf("\n%.0f s of virtual time in %.1f s\n", f.virtual_seconds, wall);
  if (!f.shown.empty())
    std::printf("\nexchanges of transaction %llu:\n%s", static_cast<Count>(*o.show), f.shown.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  soak::Options options;
  std::size_t jobs = bench::default_jobs();
  for (int i = 1; i < argc; ++i) {
    double value = 0;
    if (i + 1 >= argc || !number(argv[i + 1], value) || value < 0) return usage();
    const char* name = argv[i++];
    if (std::strcmp(name, "--seed") == 0) {
      options.seed = static_cast<std::uint64_t>(value);
    } else if (std::strcmp(name, "--count") == 0) {
      options.per_kind = static_cast<std::uint64_t>(value);
    } else if (std::strcmp(name, "--faults") == 0 && value <= 1) {
      options.fault_rate = value;
    } else if (std::strcmp(name, "--dead") == 0 && value <= 1) {
      options.dead_rate = value;
    } else if (std::strcmp(name, "--jobs") == 0 && value >= 1) {
      jobs = static_cast<std::size_t>(value);
    } else if (std::strcmp(name, "--show") == 0) {
      options.show = static_cast<std::uint64_t>(value);
    } else {
      return usage();
    }
  }
  if (options.show) jobs = 1;
  const std::vector<std::uint64_t> shares = bench::split(options.per_kind, jobs);
  jobs = shares.size();

  const auto began = std::chrono::steady_clock::now();
  soak::Figures figures;
  if (jobs == 1) {
    figures = run_in_scratch(options);
  } else {
    // Run i takes seed + i and its share of the count.
    std::vector<soak::Options> runs;
    for (std::size_t i = 0; i < jobs; ++i) {
      soak::Options run = options;
      run.seed = options.seed + i;
      run.per_kind = shares[i];
      runs.push_back(run);
    }
    figures = run_all(runs);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  print(options, jobs, figures, wall);
  return figures.violations.empty() ? 0 : 1;
}
