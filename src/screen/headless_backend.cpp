/*
 * Screen calls draw nothing and no keys come; console text gathers in one line buffer and goes to
 * the given stream at each newline, an unfinished rest at Restore or destruction.
 */
#include "screen/headless_backend.h"

#include <string>

namespace qb {
namespace {

class HeadlessBackend final : public ScreenBackend {
 public:
  explicit HeadlessBackend(std::FILE* out) : out_(out) {}
  ~HeadlessBackend() override { Flush(); }

  bool Interactive() const override { return false; }
  void Present(const VirtualScreen&) override {}
  void ReadKeys(std::deque<int>&) override {}
  void Beep() override {}
  void Restore(const VirtualScreen&) override { Flush(); }

  // Whole lines are written as they end; CR only returns to column 1 on the
  // screen, so it is dropped here.
  void ConsoleText(std::string_view text) override {
    for (char c : text) {
      if (c == '\r') continue;
      if (c != '\n') {
        line_ += c;
        continue;
      }
      // Blank lines are dropped: "a\r\n\r\nb\n" comes out as "a\nb\n".
      if (!line_.empty()) {
        line_ += '\n';
        Flush();
      }
    }
  }

 private:
  void Flush() {
    if (line_.empty()) return;
    std::fwrite(line_.data(), 1, line_.size(), out_);
    std::fflush(out_);
    line_.clear();
  }

  // Not closed here; it must outlive the backend, whose destructor may still write the last
  // unfinished line.
  std::FILE* out_;
  std::string line_;
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeHeadlessBackend(std::FILE* out) {
  return std::make_unique<HeadlessBackend>(out);
}
std::unique_ptr<ScreenBackend> MakeHeadlessBackend() {
  return MakeHeadlessBackend(stderr);
}

}  // namespace qb
