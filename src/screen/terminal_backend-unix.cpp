#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "screen/headless_backend.h"
#include "screen/key_decoder.h"
#include "screen/renderer.h"
#include "screen/signals.h"
#include "screen/terminal_backend.h"

namespace qb {
namespace {

class TerminalBackend final : public ScreenBackend {
 public:
  TerminalBackend(int fd, const termios& saved, bool colour) : fd_(fd), saved_(saved), colour_(colour) {
    SetTerminalForSignals(fd_, &saved_);
    termios raw = saved_;
    // Keys one by one, unechoed, unchanged (CR stays 13, Ctrl-S and Ctrl-Q are
    // keys); ISIG stays on so Ctrl-C still raises SIGINT, the break key. Ctrl-Z
    // would stop the process with the terminal in raw mode, so it is a key too.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &raw);
  }

  ~TerminalBackend() override {
    RestoreModes();
    close(fd_);
  }

  bool Interactive() const override { return true; }

  void Present(const VirtualScreen& screen) override {
    RenderOptions options{VirtualScreen::kRows, VirtualScreen::kColumns, colour_};
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      options.rows = size.ws_row;
      options.columns = size.ws_col;
    }
    // A resized terminal may have moved or dropped what was drawn: draw anew.
    const bool same_size = drawn_ && options.rows == rows_ && options.columns == columns_;
    rows_ = options.rows;
    columns_ = options.columns;
    buffer_.clear();
    RenderFrame(same_size ? &drawn_cells_ : nullptr, screen.AllCells(), options, buffer_);
    drawn_cells_ = screen.AllCells();
    drawn_ = true;
    Write(buffer_);
  }

  void ReadKeys(std::deque<int>& keys) override {
    const auto now = std::chrono::duration_cast<KeyDecoder::Milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    char bytes[256];
    for (;;) {
      const ssize_t count = read(fd_, bytes, sizeof bytes);
      if (count <= 0) break;
      decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), now, keys);
      if (static_cast<std::size_t>(count) < sizeof bytes) break;
    }
    decoder_.Expire(now, keys);
  }

  // The console lines are on the screen already.
  void ConsoleText(std::string_view) override {}

  void Beep() override { Write("\a"); }

  void Restore(const VirtualScreen& screen) override {
    if (restored_) return;
    std::string tail = "\x1b[0m";
    const int row = std::min(screen.CursorRow(), rows_ > 0 ? rows_ : VirtualScreen::kRows);
    const int column = std::min(screen.CursorColumn(), columns_ > 0 ? columns_ : VirtualScreen::kColumns);
    tail += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
    tail += "\x1b[?25h";
    Write(tail);
    RestoreModes();
  }

 private:
  void RestoreModes() {
    if (restored_) return;
    restored_ = true;
    SetTerminalForSignals(-1, nullptr);
    tcsetattr(fd_, TCSADRAIN, &saved_);
  }

  // The descriptor blocks, so a write only comes back short when a signal
  // interrupts it; the rest follows.
  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return;  // the terminal went away; the run goes on without it
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  int fd_;
  termios saved_;
  bool colour_;
  bool restored_ = false;
  bool drawn_ = false;
  int rows_ = 0;
  int columns_ = 0;
  VirtualScreen::Cells drawn_cells_{};
  std::string buffer_;
  KeyDecoder decoder_;
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeTerminalBackend(int fd, bool colour) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return nullptr;
  return std::make_unique<TerminalBackend>(fd, saved, colour);
}

std::unique_ptr<ScreenBackend> OpenConsoleBackend() {
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return MakeHeadlessBackend();
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return MakeHeadlessBackend();
  const char* no_colour = std::getenv("NO_COLOR");
  auto backend = MakeTerminalBackend(fd, no_colour == nullptr || *no_colour == '\0');
  if (backend == nullptr) {
    close(fd);
    return MakeHeadlessBackend();
  }
  return backend;
}

}  // namespace qb
