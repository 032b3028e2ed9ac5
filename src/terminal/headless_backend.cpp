#include "terminal/headless_backend.h"

#include <string>

#include "text/visible_text.h"

namespace qb {
namespace {

class HeadlessBackend final : public ScreenBackend {
 public:
  explicit HeadlessBackend(std::FILE* out) : out_(out) {}
  ~HeadlessBackend() override { Flush(); }

  bool Interactive() const override { return false; }
  bool ReadsKeys() const override { return false; }
  void Present(const ScreenImage&) override {}
  void ReadKeys(std::deque<int>&) override {}
  void Beep() override {}
  void Restore(const ScreenImage&) override { Flush(); }

  // Whole lines are written as they end. Each write is one line or part of
  // one: the CR LF (or LF) it ends in ends the line, and a CR or LF before
  // that is part of a path from the board, shown escaped with the other
  // control bytes, so that a board can neither forge a line nor hide a part.
  void ConsoleText(std::string_view text) override {
    const std::size_t end = text.find_last_not_of("\r\n") + 1;  // 0 when all of it is line ends
    line_.append(text.substr(0, end));
    if (text.find('\n', end) == std::string_view::npos) return;
    if (!line_.empty()) {
      line_ += '\n';
      Flush();
    }
  }

 private:
  // A line names paths from the board, which may hold control bytes; the
  // line end is the only one written raw.
  void Flush() {
    if (line_.empty()) return;
    const bool ended = line_.back() == '\n';
    if (ended) line_.pop_back();
    std::string visible = VisibleText(line_);
    if (ended) visible += '\n';
    std::fwrite(visible.data(), 1, visible.size(), out_);
    std::fflush(out_);
    line_.clear();
  }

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
