// The end-to-end tests' tmux driver: a private tmux server on a socket in the
// test's own directory, with one named session, killed when the driver goes.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "shell.h"

namespace qb::testing {

inline bool HaveTmux() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

class TmuxPane {
 public:
  // Without the status line a pane is the whole window; `config` adds lines
  // to the server's configuration.
  TmuxPane(const std::string& directory, std::string session, const std::string& config = "")
      : session_(std::move(session)) {
    std::ofstream(directory + "/tmux.conf") << "set -g status off\n" << config;
    // A test run inside tmux must not talk to the tmux it runs in. Each
    // driver has a socket of its own, so that a server killed just before on
    // the same directory, which may still be going away, is never asked.
    static int drivers = 0;
    prefix_ = "env -u TMUX tmux -u -S " + directory + "/tmux" + std::to_string(++drivers) + ".sock -f " +
              directory + "/tmux.conf ";
  }
  ~TmuxPane() { Run("kill-server 2>/dev/null"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // A tmux command on this server: its exit status, or its standard output.
  int Run(const std::string& arguments) const { return std::system((prefix_ + arguments).c_str()); }
  std::string Output(const std::string& arguments) const { return qb::testing::Output(prefix_ + arguments); }

  // Runs `command` in the session, in an 80-column pane of `rows` rows with a
  // UTF-8 locale and TERM=xterm.
  int Start(const std::string& command, int rows = 25) const {
    return Run("new-session -d -s " + session_ + " -x 80 -y " + std::to_string(rows) +
               " -e LC_ALL=C.UTF-8 -e TERM=xterm '" + command + "'");
  }
  int Type(const std::string& keys) const { return Run("send-keys -t " + session_ + " " + keys); }

  // The pane as text, whole or row by row (rows count from 1).
  std::string Screen() const { return Output("capture-pane -p -t " + session_); }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    const std::string screen = Screen();
    std::size_t start = 0;
    for (std::size_t at; (at = screen.find('\n', start)) != std::string::npos; start = at + 1)
      rows.push_back(screen.substr(start, at - start));
    if (start < screen.size()) rows.push_back(screen.substr(start));
    return rows;
  }
  std::string Row(int row) const {
    const std::vector<std::string> rows = Rows();
    return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[row - 1] : "";
  }

  // A tmux format of the pane, e.g. "#{cursor_x} #{cursor_y}", with its line end.
  std::string Display(const std::string& format) const {
    return Output("display -p -t " + session_ + " '" + format + "'");
  }
  std::string Cursor() const { return Display("#{cursor_x} #{cursor_y}"); }
  bool CursorShown() const { return Display("#{cursor_flag}") == "1\n"; }

  // The pane's terminal device.
  std::string Tty() const {
    std::string tty = Display("#{pane_tty}");
    if (!tty.empty()) tty.pop_back();
    return tty;
  }

 private:
  std::string session_;
  std::string prefix_;
};

}  // namespace qb::testing
