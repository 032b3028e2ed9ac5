#include "platform/run_end.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <iterator>

#include "platform/system_names.h"

namespace qb {

static_assert([] {
  for (std::size_t row = 0; row < std::size(kEndWords); ++row)
    if (static_cast<std::size_t>(kEndWords[row].kind) != row) return false;
  return true;
}());

EndWords WordsFor(EndKind kind) {
  const auto row = static_cast<std::size_t>(kind);
  if (row < std::size(kEndWords)) return kEndWords[row];
  return {EndKind::Failure, "failure", "stopped"};
}

void EndRun(EndKind kind, int status) {
  throw RunEnd{kind, status, {}};
}

void FailFileOperation(int code, std::string_view operation, std::string_view file) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", code % 1000);
  std::string report = "Runtime error ";
  report += digits;
  report += " at ";
  report += operation;
  report += ' ';
  report += file;
  report += '.';
  throw RunEnd{EndKind::Failure, code, std::move(report)};
}

namespace {

// Each errno a file call can give, by the DOS number of the same meaning.
// ENOENT is the only one whose errno happens to be its DOS number.
struct ErrorMapping {
  int error;
  int code;
};
// clang-format off
constexpr ErrorMapping kErrorCodes[] = {
    // file not found; path not found; too many open files
    {ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3}, {EMFILE, 4}, {ENFILE, 4},
    // access denied
    {EACCES, 5}, {EPERM, 5}, {EISDIR, 5}, {EEXIST, 5}, {ETXTBSY, 5}, {EBUSY, 5}, {ENOTEMPTY, 5},
    // invalid handle; insufficient memory; not the same device
    {EBADF, 6}, {ENOMEM, 8}, {EXDEV, 17},
    // disk full; write-protected; drive not ready (no device or no medium)
    {ENOSPC, kShortWrite}, {EDQUOT, kShortWrite}, {EFBIG, kShortWrite}, {EROFS, 150},
    {ENOMEDIUM, 152}, {ENXIO, 152}, {ENODEV, 152},
};
// clang-format on

}  // namespace

int ErrorCode(int errno_value) {
  for (const ErrorMapping& mapping : kErrorCodes)
    if (mapping.error == errno_value) return mapping.code;
  // EIO, and everything without a closer meaning: a general failure.
  return kGeneralFailure;
}

}  // namespace qb
