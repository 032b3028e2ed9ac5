#include "platform/windows_errors.h"

#include <windows.h>

#include "platform/system_names.h"

namespace qb {
namespace {

// Not among mingw-w64's names.
constexpr DWORD kDiskQuotaExceeded = 1295;

struct ErrorMeaning {
  DWORD code;
  int error;
};
// clang-format off
constexpr ErrorMeaning kMeanings[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    // path not found, and names the system cannot take as one
    {ERROR_PATH_NOT_FOUND, ENOTDIR}, {ERROR_INVALID_DRIVE, ENOTDIR}, {ERROR_BAD_NETPATH, ENOTDIR},
    {ERROR_BAD_NET_NAME, ENOTDIR}, {ERROR_INVALID_NAME, ENOTDIR}, {ERROR_BAD_PATHNAME, ENOTDIR},
    {ERROR_DIRECTORY, ENOTDIR}, {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    // access denied, a file held by another program included
    {ERROR_ACCESS_DENIED, EACCES}, {ERROR_SHARING_VIOLATION, EACCES}, {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_PRIVILEGE_NOT_HELD, EPERM}, {ERROR_FILE_EXISTS, EEXIST}, {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY}, {ERROR_BUSY, EBUSY}, {ERROR_DELETE_PENDING, EACCES},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM}, {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_DISK_FULL, ENOSPC}, {ERROR_HANDLE_DISK_FULL, ENOSPC}, {kDiskQuotaExceeded, EDQUOT},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_NOT_READY, ENOMEDIUM}, {ERROR_NO_MEDIA_IN_DRIVE, ENOMEDIUM}, {ERROR_DEV_NOT_EXIST, ENODEV},
    {ERROR_BROKEN_PIPE, EPIPE}, {ERROR_NO_DATA, EPIPE},
    {ERROR_NOT_SUPPORTED, EINVAL}, {ERROR_INVALID_PARAMETER, EINVAL},
};
// clang-format on

}  // namespace

int ErrnoForWindowsError(unsigned long code) {
  for (const ErrorMeaning& meaning : kMeanings)
    if (meaning.code == code) return meaning.error;
  // CRC errors, read and write faults, a general failure, and the rest.
  return EIO;
}

void SetErrnoFromLastError() {
  errno = ErrnoForWindowsError(GetLastError());
}

}  // namespace qb
