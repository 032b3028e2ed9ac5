#include <windows.h>

#include <string>
#include <thread>

#include "platform/windows_text.h"
#include "process.h"

// The program run as a Windows process: detached from the test's console, so
// that it has none and runs headless, as a new session makes it on Linux.
namespace qb::testing {
namespace {

// One argument quoted so that the C runtime's rules give it back unchanged.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L'"';
}

// The environment block: "NAME=value" entries each ended by NUL, and one NUL more.
std::wstring EnvironmentBlock(const std::vector<std::string>& environment) {
  std::wstring block;
  for (const std::string& entry : environment) {
    block += WideFromCp437(entry);
    block += L'\0';
  }
  if (block.empty()) block += L'\0';
  return block + L'\0';
}

class Pipe {
 public:
  Pipe() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&read_, &write_, &inherited, 0)) read_ = write_ = nullptr;
    // Only the writing end goes to the child.
    if (read_ != nullptr) SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool Valid() const { return read_ != nullptr; }
  HANDLE WriteEnd() const { return write_; }
  void CloseRead() { Close(read_); }
  void CloseWrite() { Close(write_); }

  // Reads until the writer closes it.
  void Drain(std::string& sink) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_, buffer, sizeof buffer, &got, nullptr) && got > 0) sink.append(buffer, got);
  }

 private:
  static void Close(HANDLE& handle) {
    if (handle != nullptr) CloseHandle(handle);
    handle = nullptr;
  }
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

// What the child gets as one of its standard handles: the pipe's writing end,
// none at all, or the end of a pipe whose reader has gone.
HANDLE StreamHandle(Stream stream, Pipe& captured, Pipe& broken) {
  switch (stream) {
    case Stream::Captured:
      return captured.WriteEnd();
    case Stream::Closed:
      return nullptr;
    case Stream::BrokenPipe:
      broken.CloseRead();
      return broken.WriteEnd();
  }
  return nullptr;
}

}  // namespace

ProcessResult RunProgramBinary(const std::string& binary, const std::vector<std::string>& arguments,
                               const std::string& directory, const std::vector<std::string>& environment,
                               const ChildSetup& setup) {
  ProcessResult result;
  if (setup.file_size_limit >= 0 || setup.open_files_limit >= 0) return result;  // Windows has no such limits
  Pipe out;
  Pipe err;
  Pipe broken_out;
  Pipe broken_err;
  if (!out.Valid() || !err.Valid() || !broken_out.Valid() || !broken_err.Valid()) return result;
  const HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
  SetHandleInformation(nothing, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

  std::wstring command_line = Quoted(WideFromCp437(binary));
  for (const std::string& argument : arguments) command_line += L' ' + Quoted(WideFromCp437(argument));
  std::wstring block = EnvironmentBlock(WithTestThreads(environment));
  const std::wstring where = WideFromCp437(directory);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = StreamHandle(setup.standard_output, out, broken_out);
  startup.hStdError = StreamHandle(setup.standard_error, err, broken_err);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                      DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT, block.data(),
                                      where.c_str(), &startup, &process);
  CloseHandle(nothing);
  // The child holds its own copies now; the pipes end when it closes them.
  out.CloseWrite();
  err.CloseWrite();
  broken_out.CloseWrite();
  broken_err.CloseWrite();
  if (!started) return result;
  CloseHandle(process.hThread);

  std::thread error_reader([&] { err.Drain(result.standard_error); });
  out.Drain(result.standard_output);
  error_reader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  if (GetExitCodeProcess(process.hProcess, &status)) result.exit_status = static_cast<int>(status);
  CloseHandle(process.hProcess);
  return result;
}

}  // namespace qb::testing
