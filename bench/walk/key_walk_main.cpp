// Every key on every screen (walk/key_walk.h), with its figures on stdout.
//
// Usage: key_walk [--seed N] [--keys N] [--jobs N]
//   --keys  keys in all (default 1000000)
//   --jobs  walks side by side, each with its own seed (seed + i) and its share of the keys
//           (default: one per processor, at most 8)
// Each walk runs in a scratch tree of drives of its own. A finding names the seed of its walk
// and the key: `key_walk --jobs 1 --seed S --keys K` with K past that key walks it again.
// Exit status 1 when there is a finding, 2 on a bad command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "walk/key_walk.h"

namespace {

using Count = unsigned long long;

struct Walk {
  std::uint64_t seed;
  std::uint64_t keys;
};

walk::Figures walk_in_scratch(const Walk& w) {
  walk::ScratchDrives drives(w.seed);
  walk::Options options;
  options.keys = w.keys;
  options.folders = drives.folders();
  walk::SeededChoices choices(w.seed);
  return walk::run(options, choices);
}

// A walk's figures as text, for the pipe from its process to the whole. A finding takes
// several lines: each is sent with its line feeds escaped.
std::string to_text(const walk::Figures& f) {
  std::ostringstream out;
  out << "n " << f.keys << ' ' << f.cut_ins << ' ' << f.resizes << ' ' << f.sessions << ' '
      << f.writes_checked << ' ' << f.loads_checked << ' ' << f.virtual_seconds << '\n';
  for (const auto& [title, count] : f.screens) out << "s " << count << ' ' << title << '\n';
  for (const auto& [target, count] : f.targets) out << "t " << count << ' ' << target << '\n';
  for (const std::string& finding : f.findings) {
    out << "f ";
    for (char c : finding) {
      if (c == '\n') {
        out << "\\n";
      } else {
        out << c;
      }
    }
    out << '\n';
  }
  return out.str();
}

void add_text(walk::Figures& f, const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2) continue;
    std::istringstream fields(line.substr(2));
    if (line[0] == 'n') {
      walk::Figures n;
      fields >> n.keys >> n.cut_ins >> n.resizes >> n.sessions >> n.writes_checked >> n.loads_checked >>
          n.virtual_seconds;
      f.keys += n.keys;
      f.cut_ins += n.cut_ins;
      f.resizes += n.resizes;
      f.sessions += n.sessions;
      f.writes_checked += n.writes_checked;
      f.loads_checked += n.loads_checked;
      f.virtual_seconds += n.virtual_seconds;
    } else if (line[0] == 's') {
      std::uint64_t count = 0;
      fields >> count;
      std::string title;
      std::getline(fields >> std::ws, title);
      f.screens[title] += count;
    } else if (line[0] == 't') {
      std::uint64_t count = 0;
      fields >> count;
      std::string target;
      std::getline(fields >> std::ws, target);
      f.targets[target] += count;
    } else if (line[0] == 'f') {
      std::string finding;
      for (std::size_t i = 2; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
          finding += '\n';
          ++i;
        } else {
          finding += line[i];
        }
      }
      f.findings.push_back(finding);
    }
  }
}

walk::Figures walk_all(const std::vector<Walk>& walks) {
  walk::Figures total;
  if (walks.size() == 1) {
    add_text(total, to_text(walk_in_scratch(walks.front())));
    return total;
  }
  const std::vector<bench::Finished> finished = bench::run_side_by_side(
      walks.size(), [&](std::size_t i) { return to_text(walk_in_scratch(walks[i])); });
  if (finished.size() != walks.size()) total.findings.push_back("a walk could not be started");
  for (const bench::Finished& run : finished) {
    if (!run.ended_normally())
      total.findings.push_back("a walk ended abnormally (status " + std::to_string(run.status) + ")");
    add_text(total, run.text);
  }
  return total;
}

int usage() {
  std::fprintf(stderr, "usage: key_walk [--seed N] [--keys N] [--jobs N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1, keys = 1'000'000;
  std::size_t jobs = bench::default_jobs();
  for (int i = 1; i + 1 < argc + 1; i += 2) {
    if (i + 1 >= argc) return usage();
    char* end = nullptr;
    const unsigned long long value = std::strtoull(argv[i + 1], &end, 10);
    if (end == argv[i + 1] || *end != '\0') return usage();
    if (std::strcmp(argv[i], "--seed") == 0) {
      seed = value;
    } else if (std::strcmp(argv[i], "--keys") == 0) {
      keys = value;
    } else if (std::strcmp(argv[i], "--jobs") == 0 && value >= 1) {
      jobs = value;
    } else {
      return usage();
    }
  }
  const std::vector<std::uint64_t> shares = bench::split(keys, jobs);
  jobs = shares.size();
  std::vector<Walk> walks;
  for (std::size_t i = 0; i < jobs; ++i) walks.push_back({seed + i, shares[i]});

  const auto began = std::chrono::steady_clock::now();
  const walk::Figures f = walk_all(walks);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  std::printf("key walk: seed %llu, %llu keys in %zu walk%s (walk i has the seed %llu + i)\n\n",
              static_cast<Count>(seed), static_cast<Count>(keys), jobs, jobs == 1 ? "" : "s",
              static_cast<Count>(seed));
  std::printf("keys taken              %12llu\n", static_cast<Count>(f.keys));
  std::printf("  typed while busy      %12llu\n", static_cast<Count>(f.cut_ins));
  std::printf("resizes                 %12llu\n", static_cast<Count>(f.resizes));
  std::printf("sessions                %12llu\n", static_cast<Count>(f.sessions));
  std::printf("writes checked          %12llu\n", static_cast<Count>(f.writes_checked));
  std::printf("configuration loads     %12llu\n", static_cast<Count>(f.loads_checked));
  std::printf("\nwrites checked, by what they wrote:\n ");
  int column = 0;
  for (const auto& [target, count] : f.targets) {
    std::printf(" %s: %llu;", target.c_str(), static_cast<Count>(count));
    if (++column % 6 == 0) std::printf("\n ");
  }
  std::printf("\n\nscreens, by their first line, and the keys read on each:\n");
  std::vector<std::pair<std::uint64_t, std::string>> screens;
  for (const auto& [title, count] : f.screens) screens.push_back({count, title});
  std::sort(screens.rbegin(), screens.rend());
  for (const auto& [count, title] : screens)
    std::printf("  %10llu  %s\n", static_cast<Count>(count), title.empty() ? "(no title)" : title.c_str());
  std::printf("\nfindings: %zu\n", f.findings.size());
  for (const auto& finding : f.findings) std::printf("%s\n", finding.c_str());
  std::printf("\n%.0f s of virtual time in %.1f s\n", f.virtual_seconds, wall);
  return f.findings.empty() ? 0 : 1;
}
