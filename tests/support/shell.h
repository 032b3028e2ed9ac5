// Small shell helpers for end-to-end tests that drive tmux.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace qb::testing {

// Runs a shell command with no standard input and gives its standard output.
inline std::string Output(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen((command + " </dev/null 2>/dev/null").c_str(), "r")) {
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
      output.append(buffer.data(), n);
    pclose(pipe);
  }
  return output;
}

// Polls `condition` until it holds; false after a minute (a guard against a
// hang, not a timing check).
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace qb::testing
