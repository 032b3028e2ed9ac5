// A stream whose bytes a test reads back once written: a file in a directory
// of its own (Windows has no open_memstream).
#pragma once

#include <cstdio>
#include <string>

#include "file_helpers.h"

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
  // Everything written so far, into `text`. Only stdio's calls, and no
  // allocation when `text` has the room already: the out-of-memory test
  // counts the allocations a run makes.
  void ReadInto(std::string& text) const {
    std::fflush(file_);
    const long size = std::ftell(file_);
    text.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    std::rewind(file_);
    text.resize(std::fread(text.data(), 1, text.size(), file_));
    std::fseek(file_, 0, SEEK_END);
  }

 private:
  board::TempDir directory_;
  std::FILE* file_;
};

}  // namespace qb::testing
