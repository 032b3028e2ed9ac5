/*
 * Ends a run by throwing a RunEnd, which unwinds to the catch in RunProgram, and maps errno values
 * to the codes that such an end carries as its status.
 */
#include "run/run_end.h"

#include <cerrno>
#include <cstdio>

namespace qb {

void EndRun(EndKind kind, int status) { throw RunEnd{kind, status, {}}; }

void FailFileOperation(int code, std::string_view operation, std::string_view file) {
  char digits[8];
  // The remainder limits only the printed number, 5 becoming "005"; the thrown status keeps the
  // whole code.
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

// An errno without a case keeps its number from 1 to 99; 0, a negative value or 110 gives 162.
int ErrorCode(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
      return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kShortWrite;
    case EROFS:
      return 150;
    case EIO:
      return 162;
    default:
      // Exit statuses stop at 255; fold anything larger into a general failure.
      return errno_value > 0 && errno_value < 100 ? errno_value : 162;
  }
}

}  // namespace qb
