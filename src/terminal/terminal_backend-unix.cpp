#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/signals.h"
#include "terminal/console_request.h"
#include "terminal/headless_backend.h"
#include "terminal/key_decoder.h"
#include "terminal/renderer.h"
#include "terminal/terminal_backend.h"

namespace qb {
namespace {

class TerminalBackend final : public ScreenBackend {
 public:
  TerminalBackend(int fd, const termios& saved, bool colour)
      : fd_(fd), saved_(saved), raw_(saved), colour_(colour) {
    SetTerminalForSignals(fd_, &saved_);
    // Keys one by one, unechoed, unchanged (CR stays 13, Ctrl-S and Ctrl-Q are
    // keys); ISIG stays on so Ctrl-C still raises SIGINT, the break key. Ctrl-Z
    // is a key too, as on DOS; a SIGTSTP sent from elsewhere still stops the
    // run, with the terminal given back first.
    raw_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK | PARMRK);
    raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw_.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw_.c_cc[VMIN] = 0;
    raw_.c_cc[VTIME] = 0;
    SetModes(raw_);
  }

  ~TerminalBackend() override {
    RestoreModes();
    close(fd_);
  }

  bool Interactive() const override { return true; }

  void Present(const ScreenImage& screen) override {
    if (!TakeTerminal()) return;
    RenderOptions options{kScreenRows, kScreenColumns, colour_};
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
    RenderFrame(same_size ? &drawn_cells_ : nullptr, screen.cells, options, buffer_);
    drawn_cells_ = screen.cells;
    drawn_ = true;
    Write(buffer_, true);
  }

  void ReadKeys(std::deque<int>& keys) override {
    if (!TakeTerminal()) return;
    const auto now = std::chrono::duration_cast<KeyDecoder::Milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    char bytes[256];
    // Raw mode makes reads return at once; the poll keeps a read from waiting
    // for a line if the modes were changed behind the program's back.
    pollfd ready{fd_, POLLIN, 0};
    while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
      const ssize_t count = read(fd_, bytes, sizeof bytes);
      if (count <= 0) break;
      decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), now, keys);
      if (static_cast<std::size_t>(count) < sizeof bytes) break;
    }
    decoder_.Expire(now, keys);
  }

  void SettleKeys(std::deque<int>& keys) override {
    ReadKeys(keys);
    if (!decoder_.Pending()) return;
    // A lone ESC is held until no more of a sequence can follow; wait that out.
    const auto now = std::chrono::duration_cast<KeyDecoder::Milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    const auto settled = decoder_.PendingSince() + KeyDecoder::kEscapeWait;
    if (settled > now) std::this_thread::sleep_for(settled - now);
    ReadKeys(keys);
  }

  // The console lines are on the screen already.
  void ConsoleText(std::string_view) override {}

  void Beep() override {
    if (TakeTerminal()) Write("\a", false);
  }

  void LeaveBelowScreen() override { below_screen_ = true; }

  std::optional<TerminalSize> ClippedSize() const override {
    if (rows_ == 0 || (rows_ >= kScreenRows && columns_ >= kScreenColumns)) return std::nullopt;
    return TerminalSize{columns_, rows_};
  }

  void Restore(const ScreenImage& screen) override {
    if (restored_) return;
    // Given back at a stop and not taken again: the shell has the terminal.
    if (TakeTerminal()) {
      std::string tail = "\x1b[0m";
      if (below_screen_) {
        // The line below row 25; a terminal of just 25 rows scrolls.
        tail += "\x1b[25;1H\r\n";
      } else {
        const int row = std::min(screen.cursor_row, rows_ > 0 ? rows_ : kScreenRows);
        const int column = std::min(screen.cursor_column, columns_ > 0 ? columns_ : kScreenColumns);
        tail += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
      }
      tail += "\x1b[?25h";
      Write(tail, false);
    }
    RestoreModes();
  }

 private:
  void SetModes(const termios& modes) {
    while (tcsetattr(fd_, TCSADRAIN, &modes) != 0 && errno == EINTR) {
    }
  }

  // Whether the terminal is the program's to draw on and read from. After a
  // stop (SIGTSTP gave the terminal back; the shell may have reset its modes
  // meanwhile) it is taken again, raw and with the whole screen to draw, as
  // soon as the process is in the terminal's foreground group; in the
  // background it is left to the shell.
  bool TakeTerminal() {
    if (TakeContinued()) given_back_ = true;
    if (!given_back_) return true;
    if (restored_ || tcgetpgrp(fd_) != getpgrp()) return false;
    SetModes(raw_);
    drawn_ = false;
    given_back_ = false;
    return true;
  }

  void RestoreModes() {
    if (restored_) return;
    restored_ = true;
    SetTerminalForSignals(-1, nullptr);
    if (!given_back_) SetModes(saved_);
  }

  // The descriptor blocks, so a write only comes back short when a signal
  // interrupts it; the rest follows. A frame cut short by a stop is dropped:
  // the whole screen is drawn again once the terminal is taken again.
  void Write(std::string_view bytes, bool frame) {
    while (!bytes.empty()) {
      if (frame && ContinuedPending()) return;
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
  termios raw_;
  bool colour_;
  bool restored_ = false;
  bool given_back_ = false;
  bool below_screen_ = false;
  bool drawn_ = false;
  int rows_ = 0;
  int columns_ = 0;
  ScreenCells drawn_cells_{};
  std::string buffer_;
  KeyDecoder decoder_;
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeTerminalBackend(int fd, bool colour) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return nullptr;
  return std::make_unique<TerminalBackend>(fd, saved, colour);
}

std::unique_ptr<ScreenBackend> OpenConsoleBackend(const char* const* environment) {
  const ConsoleRequest request = ConsoleRequestOf(environment);
  if (request.headless) return MakeHeadlessBackend();
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return MakeHeadlessBackend();
  // Started in the background (quellbrand &): the terminal is the shell's,
  // and taking it would stop the process with SIGTTOU.
  if (tcgetpgrp(fd) != getpgrp()) {
    close(fd);
    return MakeHeadlessBackend();
  }
  auto backend = MakeTerminalBackend(fd, request.colour);
  if (backend == nullptr) {
    close(fd);
    return MakeHeadlessBackend();
  }
  return backend;
}

}  // namespace qb
