// Every key on every screen as a libFuzzer target: the fuzzer's input makes the walk's
// choices (walk/key_walk.h), one session in the layout its first byte picks, in a scratch
// tree of drives made afresh for each input. A finding stops the fuzzer with its account.
// The walk works in the scratch tree; between inputs the fuzzer is back in its own
// directory, where its corpus is.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "walk/key_walk.h"

namespace {
std::unique_ptr<walk::ScratchDrives> drives;
std::filesystem::path fuzzer_directory;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzer_directory = std::filesystem::current_path();
  drives = std::make_unique<walk::ScratchDrives>(1);
  std::filesystem::current_path(fuzzer_directory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  drives->reset();
  walk::Options options;
  options.keys = 2000;
  options.layouts = {{static_cast<std::uint8_t>(data[0] & 1), static_cast<std::uint8_t>((data[0] >> 1) & 1)}};
  options.folders = drives->folders();
  walk::ByteChoices choices({data + 1, size - 1});
  const walk::Figures f = walk::run(options, choices);
  std::filesystem::current_path(fuzzer_directory);
  if (!f.findings.empty()) {
    for (const auto& finding : f.findings) std::fprintf(stderr, "%s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
