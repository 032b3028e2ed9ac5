#include <windows.h>

#include <algorithm>
#include <array>
#include <memory>

#include "terminal/console_keys-win32.h"
#include "terminal/console_request.h"
#include "terminal/headless_backend.h"
#include "terminal/screen_backend.h"
#include "text/cp437.h"

// The screen in a Windows console window, through the console API: the
// screen's rows written as cells (a glyph and a DOS attribute each, which is
// what a console cell is), keys read as key events. It draws on the console
// itself (CONOUT$), so redirecting standard output does not hide it, as on
// Linux.
namespace qb {
namespace {

class ConsoleBackend final : public ScreenBackend {
 public:
  ConsoleBackend(HANDLE input, HANDLE output, DWORD input_mode, const CONSOLE_CURSOR_INFO& cursor,
                 bool colour)
      : input_(input),
        output_(output),
        saved_input_mode_(input_mode),
        saved_cursor_(cursor),
        colour_(colour) {
    // Keys one by one and unechoed; processed input keeps Ctrl-C the break
    // key (a control event, not a key). Key events rather than escape
    // sequences, and no mouse or window events.
    const DWORD raw =
        (input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                                          ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT)) |
        ENABLE_PROCESSED_INPUT;
    SetConsoleMode(input_, raw);
    // A first look at the input, which takes nothing: wine's console puts the
    // terminal it runs in into raw mode only then, and would echo what is
    // typed before the first key read.
    INPUT_RECORD event;
    DWORD seen = 0;
    PeekConsoleInputW(input_, &event, 1, &seen);
    CONSOLE_CURSOR_INFO hidden = saved_cursor_;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(output_, &hidden);
  }

  ~ConsoleBackend() override {
    RestoreModes();
    CloseHandle(input_);
    CloseHandle(output_);
  }

  bool Interactive() const override { return true; }

  void Present(const ScreenImage& screen) override {
    if (restored_) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    // The screen stands at the top-left corner of the window, as far as the
    // buffer reaches; a window moved or a buffer resized is drawn anew.
    const COORD origin{info.srWindow.Left, info.srWindow.Top};
    const int rows = std::clamp(info.dwSize.Y - origin.Y, 0, kScreenRows);
    const int columns = std::clamp(info.dwSize.X - origin.X, 0, kScreenColumns);
    const bool same_place =
        drawn_ && origin.X == origin_.X && origin.Y == origin_.Y && rows == rows_ && columns == columns_;
    if (!same_place) ClearWindow(info);
    origin_ = origin;
    rows_ = rows;
    columns_ = columns;
    std::array<CHAR_INFO, kScreenColumns> line;
    for (int row = 0; row < rows; ++row) {
      const Cell* cells = screen.cells.data() + row * kScreenColumns;
      if (same_place && std::equal(cells, cells + columns, drawn_cells_.data() + row * kScreenColumns))
        continue;
      for (int column = 0; column < columns; ++column) {
        line[column].Char.UnicodeChar = static_cast<WCHAR>(Cp437Glyph(cells[column].character));
        line[column].Attributes = Attribute(cells[column].attribute);
      }
      SMALL_RECT region{origin.X, static_cast<SHORT>(origin.Y + row),
                        static_cast<SHORT>(origin.X + columns - 1), static_cast<SHORT>(origin.Y + row)};
      WriteConsoleOutputW(output_, line.data(), COORD{static_cast<SHORT>(columns), 1}, COORD{0, 0}, &region);
    }
    drawn_cells_ = screen.cells;
    drawn_ = true;
  }

  void ReadKeys(std::deque<int>& keys) override {
    if (restored_) return;
    // Only what is there already: a peek never waits, and reading as many
    // events as it saw does not either.
    std::array<INPUT_RECORD, 64> events;
    for (;;) {
      DWORD seen = 0;
      if (!PeekConsoleInputW(input_, events.data(), static_cast<DWORD>(events.size()), &seen) || seen == 0)
        return;
      DWORD read = 0;
      if (!ReadConsoleInputW(input_, events.data(), seen, &read) || read == 0) return;
      for (DWORD k = 0; k < read; ++k)
        if (events[k].EventType == KEY_EVENT) AppendDosKeys(events[k].Event.KeyEvent, keys);
    }
  }

  // The console lines are on the screen already.
  void ConsoleText(std::string_view) override {}

  void Beep() override {
    DWORD written = 0;
    if (!restored_) WriteConsoleW(output_, L"\a", 1, &written, nullptr);
  }

  void LeaveBelowScreen() override { below_screen_ = true; }

  // The buffer's room from the window's corner, which a frame is cut to.
  std::optional<TerminalSize> ClippedSize() const override {
    if (!drawn_ || (rows_ >= kScreenRows && columns_ >= kScreenColumns)) return std::nullopt;
    return TerminalSize{columns_, rows_};
  }

  void Restore(const ScreenImage& screen) override {
    if (restored_) return;
    // The cursor shown first: wine's console draws the scroll below wrong
    // in a terminal while the cursor is hidden.
    RestoreModes();
    if (!drawn_) return;
    if (below_screen_) {
      // The start of the line below row 25; a buffer of just 25 rows scrolls
      // for it, as a terminal of 25 rows does.
      DWORD written = 0;
      SetConsoleCursorPosition(output_, COORD{origin_.X, static_cast<SHORT>(origin_.Y + rows_ - 1)});
      WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
    } else {
      const int row = std::clamp(screen.cursor_row, 1, std::max(rows_, 1)) - 1;
      const int column = std::clamp(screen.cursor_column, 1, std::max(columns_, 1)) - 1;
      SetConsoleCursorPosition(
          output_, COORD{static_cast<SHORT>(origin_.X + column), static_cast<SHORT>(origin_.Y + row)});
    }
  }

 private:
  // A console cell's attribute is the DOS one; the blink bit would show as a
  // bright background there, so it is dropped.
  WORD Attribute(std::uint8_t attribute) const { return colour_ ? attribute & 0x7F : 0x07; }

  void ClearWindow(const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const DWORD width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
    for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
      DWORD written = 0;
      const COORD start{info.srWindow.Left, row};
      FillConsoleOutputCharacterW(output_, L' ', width, start, &written);
      FillConsoleOutputAttribute(output_, info.wAttributes, width, start, &written);
    }
  }

  void RestoreModes() {
    if (restored_) return;
    restored_ = true;
    SetConsoleMode(input_, saved_input_mode_);
    SetConsoleCursorInfo(output_, &saved_cursor_);
  }

  HANDLE input_;
  HANDLE output_;
  DWORD saved_input_mode_;
  CONSOLE_CURSOR_INFO saved_cursor_;
  bool colour_;
  bool restored_ = false;
  bool below_screen_ = false;
  bool drawn_ = false;
  COORD origin_{0, 0};
  int rows_ = 0;
  int columns_ = 0;
  ScreenCells drawn_cells_{};
};

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

// Headless when the process has no console (started detached, from a service
// or the scheduler): GetConsoleMode fails on its handles then. TERM=dumb asks
// for it too, as on Linux.
std::unique_ptr<ScreenBackend> OpenConsoleBackend(const char* const* environment) {
  const ConsoleRequest request = ConsoleRequestOf(environment);
  if (request.headless) return MakeHeadlessBackend();
  const HANDLE input = OpenConsole(L"CONIN$");
  const HANDLE output = OpenConsole(L"CONOUT$");
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(input, &input_mode) || !GetConsoleMode(output, &output_mode) ||
      !GetConsoleCursorInfo(output, &cursor)) {
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return MakeHeadlessBackend();
  }
  return std::make_unique<ConsoleBackend>(input, output, input_mode, cursor, request.colour);
}

}  // namespace qb
