// quellbrand-mkboard: writes an RA installation (CONFIG.RA, FILES.RA and the
// index files) from a description, or a generated one for benchmarks.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "board_plan.h"
#include "file_helpers.h"

namespace {

constexpr const char* kUsage =
    "usage: quellbrand-mkboard DESCRIPTION|- DIRECTORY\n"
    "       quellbrand-mkboard --generate [areas=N,names=M,dupes=F,seed=S] DIRECTORY\n";

qb::board::GeneratorOptions ParseGeneratorOptions(const std::string& text) {
  qb::board::GeneratorOptions options;
  std::istringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    if (item.empty()) continue;
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) throw std::runtime_error("expected KEY=VALUE, got \"" + item + "\"");
    const std::string key = item.substr(0, equals);
    const std::string value = item.substr(equals + 1);
    std::size_t used = 0;
    try {
      if (key == "areas") {
        options.areas = std::stoul(value, &used);
      } else if (key == "names") {
        options.names = std::stoul(value, &used);
      } else if (key == "dupes") {
        options.dupes = std::stod(value, &used);
      } else if (key == "seed") {
        options.seed = std::stoull(value, &used);
      } else {
        throw std::runtime_error("unknown generator option \"" + key + "\"");
      }
    } catch (const std::logic_error&) {
      used = 0;
    }
    if (used != value.size() || value.empty()) throw std::runtime_error("bad value in \"" + item + "\"");
  }
  if (options.areas == 0 || options.areas > 65535) throw std::runtime_error("areas must be 1 to 65535");
  if (options.dupes < 0 || options.dupes > 1) throw std::runtime_error("dupes must be 0 to 1");
  return options;
}

std::string ReadDescription(const std::string& source) {
  if (source == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  return qb::board::ReadFile(source);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string generate = "--generate";
  const bool generating = argc >= 2 && std::string(argv[1]).rfind(generate, 0) == 0;
  const bool options_apart = generating && std::string(argv[1]) == generate && argc == 4;
  if (argc != 3 && !options_apart) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string first = argv[1];
  const std::string directory = argv[argc - 1];
  try {
    qb::board::BoardPlan plan;
    if (options_apart) {
      plan = qb::board::GenerateBoard(ParseGeneratorOptions(argv[2]));
    } else if (first == generate) {
      plan = qb::board::GenerateBoard({});
    } else if (first.rfind(generate + "=", 0) == 0) {
      plan = qb::board::GenerateBoard(ParseGeneratorOptions(first.substr(generate.size() + 1)));
    } else {
      plan = qb::board::ParseBoardDescription(ReadDescription(first));
    }
    const std::uint64_t bytes = qb::board::WriteBoard(plan, directory);
    std::fprintf(stderr, "quellbrand-mkboard: %zu area slots, %llu bytes written to %s\n", plan.areas.size(),
                 static_cast<unsigned long long>(bytes), directory.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quellbrand-mkboard: %s\n", error.what());
    return 1;
  }
  return 0;
}
