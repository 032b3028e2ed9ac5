// A stream whose bytes a test reads back once written: a file in a directory
// of its own (Windows has no open_memstream).
#pragma once

#include <cstdio>
#include <string>

#include "ra_board.h"

namespace qb::testing {

class CapturedStream {
 public:
  CapturedStream() : file_(std::fopen((directory_ / "stream").c_str(), "w+b")) {}
  ~CapturedStream() {
    if (file_ != nullptr) std::fclose(file_);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  std::FILE* Stream() const { return file_; }
  // Everything written so far.
  std::string Text() const {
    std::fflush(file_);
    return board::ReadFile(directory_ / "stream");
  }

 private:
  board::TempDir directory_;
  std::FILE* file_;
};

}  // namespace qb::testing
