#include "platform/file_ops.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/windows_errors.h"
#include "platform/windows_text.h"

// The file operations on Win32. Descriptors are numbers of a table of handles
// of our own; 0 to 2 are the standard handles. The board's files are opened
// sharing reading, writing and deletion, so a live board is never locked out.
namespace qb {
namespace {

// A reader of the list that does not share its deletion (an editor, a DOS
// program) keeps it from being replaced until it lets go.
constexpr int kRenameAttempts = 10;
constexpr DWORD kRenamePauseMilliseconds = 100;

// The most one ReadFile or WriteFile call is asked to move.
constexpr DWORD kMostPerCall = 1u << 30;

constexpr int kFirstDescriptor = 3;

struct OpenFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool directory = false;
  std::wstring path;  // for a directory: where OpenAt, RenameAt and UnlinkAt are relative to
};

class HandleTable {
 public:
  int Add(OpenFile file) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t slot = files_.size();
    if (free_.empty()) {
      files_.emplace_back();
    } else {
      slot = free_.back();
      free_.pop_back();
    }
    files_[slot] = std::move(file);
    return static_cast<int>(slot) + kFirstDescriptor;
  }

  // The handle of `fd`, INVALID_HANDLE_VALUE for none; `directory` tells
  // whether it is a directory's.
  HANDLE Handle(int fd, bool* directory = nullptr) {
    if (fd >= 0 && fd < kFirstDescriptor) {
      if (directory != nullptr) *directory = false;
      constexpr DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
      return GetStdHandle(kStandard[fd]);
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    const OpenFile* file = Find(fd);
    if (file == nullptr) return INVALID_HANDLE_VALUE;
    if (directory != nullptr) *directory = file->directory;
    return file->handle;
  }

  // The path of the directory `fd`; false when it is no directory.
  bool DirectoryPath(int fd, std::wstring& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const OpenFile* file = Find(fd);
    if (file == nullptr || !file->directory) return false;
    path = file->path;
    return true;
  }

  std::optional<OpenFile> Remove(int fd) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Find(fd) == nullptr) return std::nullopt;
    const auto slot = static_cast<std::size_t>(fd - kFirstDescriptor);
    free_.push_back(slot);
    return std::exchange(files_[slot], std::nullopt);
  }

 private:
  const OpenFile* Find(int fd) const {
    const auto slot = static_cast<std::size_t>(fd - kFirstDescriptor);
    if (fd < kFirstDescriptor || slot >= files_.size() || !files_[slot]) return nullptr;
    return &*files_[slot];
  }

  std::mutex mutex_;
  std::vector<std::optional<OpenFile>> files_;
  std::vector<std::size_t> free_;  // slots of closed files, taken again first
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

bool Absolute(std::wstring_view path) {
  if (!path.empty() && (path.front() == L'\\' || path.front() == L'/')) return true;
  return path.size() >= 2 && path[1] == L':';
}

// Paths this long would meet the limit of 260 characters (248 for a
// directory) that the Win32 calls keep without the \\?\ form.
constexpr std::size_t kLongPath = 240;

// A long path in the \\?\ form (\\?\UNC\ for a share), made whole first:
// that form takes the path as it stands, without resolving '/', "." or "..".
// A shorter one is left to the system's own rules, device names included.
std::wstring Win32Path(std::wstring path) {
  if (path.size() < kLongPath || path.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// `path` relative to the directory `dir_fd` (or the current one), as UTF-16.
bool PathAt(int dir_fd, const char* path, std::wstring& whole) {
  const std::wstring name = WideFromCp437(path);
  if (dir_fd == AT_FDCWD || Absolute(name)) {
    whole = Win32Path(name);
    return true;
  }
  if (!Handles().DirectoryPath(dir_fd, whole)) {
    errno = EBADF;
    return false;
  }
  if (!whole.empty() && whole.back() != L'\\' && whole.back() != L'/' && whole.back() != L':') whole += L'\\';
  whole += name;
  whole = Win32Path(std::move(whole));
  return true;
}

DWORD Creation(int flags) {
  if ((flags & O_CREAT) != 0) {
    if ((flags & O_EXCL) != 0) return CREATE_NEW;
    return (flags & O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
  }
  return (flags & O_TRUNC) != 0 ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

DWORD Access(int flags) {
  if ((flags & O_RDWR) != 0) return GENERIC_READ | GENERIC_WRITE;
  if ((flags & O_WRONLY) != 0) return GENERIC_WRITE;
  return GENERIC_READ;
}

int Fail() {
  SetErrnoFromLastError();
  return -1;
}

}  // namespace

int FileOps::RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) {
  for (int attempt = 1;; ++attempt) {
    const int result = SystemRenameAt(old_dir_fd, old_path, new_dir_fd, new_path);
    if (result == 0 || errno != EACCES || attempt == kRenameAttempts) return result;
    Sleep(kRenamePauseMilliseconds);
  }
}

int FileOps::SystemOpenAt(int dir_fd, const char* path, int flags, mode_t) {
  std::wstring whole;
  if (!PathAt(dir_fd, path, whole)) return -1;
  const bool directory = (flags & O_DIRECTORY) != 0;
  // Only backup semantics open a directory at all.
  const DWORD attributes = directory ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
  const HANDLE handle = CreateFileW(whole.c_str(), directory ? GENERIC_READ : Access(flags),
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    Creation(flags), attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A directory opened as a file is refused as access denied; EISDIR says
    // what it is, as on Linux (the report code is 5 either way).
    if (error == ERROR_ACCESS_DENIED && !directory) {
      const DWORD found = GetFileAttributesW(whole.c_str());
      if (found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return -1;
      }
    }
    errno = ErrnoForWindowsError(error);
    return -1;
  }
  if (directory) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      CloseHandle(handle);
      errno = ENOTDIR;
      return -1;
    }
  }
  return Handles().Add({handle, directory, directory ? whole : std::wstring()});
}

ssize_t FileOps::SystemPRead(int fd, void* buffer, size_t size, off_t offset) {
  const HANDLE handle = Handles().Handle(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  OVERLAPPED at{};
  const auto position = static_cast<std::uint64_t>(offset);
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  DWORD got = 0;
  if (!ReadFile(handle, buffer, static_cast<DWORD>(std::min<size_t>(size, kMostPerCall)), &got, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    return Fail();
  }
  return static_cast<ssize_t>(got);
}

ssize_t FileOps::SystemRead(int fd, void* buffer, size_t size) {
  const HANDLE handle = Handles().Handle(fd);
  DWORD got = 0;
  if (!ReadFile(handle, buffer, static_cast<DWORD>(std::min<size_t>(size, kMostPerCall)), &got, nullptr)) {
    // The writer of a pipe has closed it: its end.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return Fail();
  }
  return static_cast<ssize_t>(got);
}

ssize_t FileOps::SystemWrite(int fd, const void* buffer, size_t size) {
  const HANDLE handle = Handles().Handle(fd);
  DWORD written = 0;
  if (!WriteFile(handle, buffer, static_cast<DWORD>(std::min<size_t>(size, kMostPerCall)), &written, nullptr))
    return Fail();
  return static_cast<ssize_t>(written);
}

int FileOps::SystemFSync(int fd) {
  bool directory = false;
  const HANDLE handle = Handles().Handle(fd, &directory);
  // A directory's entries are written through by MoveFileExW itself.
  if (directory) return 0;
  return FlushFileBuffers(handle) ? 0 : Fail();
}

int FileOps::SystemClose(int fd) {
  std::optional<OpenFile> file = Handles().Remove(fd);
  if (!file) {
    errno = EBADF;
    return -1;
  }
  return CloseHandle(file->handle) ? 0 : Fail();
}

namespace {

int StatOfHandle(HANDLE handle, struct stat* status) {
  std::memset(status, 0, sizeof *status);
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      status->st_mode = S_IFCHR;
      return 0;
    case FILE_TYPE_PIPE:
      status->st_mode = S_IFIFO;
      return 0;
    case FILE_TYPE_DISK:
      break;
    default:
      if (GetLastError() != NO_ERROR) return Fail();
      status->st_mode = S_IFCHR;
      return 0;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return Fail();
  const bool directory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status->st_mode = directory ? S_IFDIR : S_IFREG;
  status->st_nlink = static_cast<short>(information.nNumberOfLinks);
  status->st_size = static_cast<off_t>(static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 |
                                       information.nFileSizeLow);
  // The volume and the file's index tell two files apart; the C runtime's
  // inode number has 16 bits, so the index's upper bits go into the device.
  const std::uint64_t index =
      static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
  status->st_dev = static_cast<dev_t>(information.dwVolumeSerialNumber ^ static_cast<DWORD>(index >> 16));
  status->st_ino = static_cast<ino_t>(index & 0xFFFF);
  return 0;
}

}  // namespace

int FileOps::SystemFStat(int fd, struct stat* status) {
  return StatOfHandle(Handles().Handle(fd), status);
}

int FileOps::SystemSetStatusFlags(int, int) {
  return 0;
}

int FileOps::SystemRenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) {
  std::wstring from;
  std::wstring to;
  if (!PathAt(old_dir_fd, old_path, from) || !PathAt(new_dir_fd, new_path, to)) return -1;
  // Written through: the replaced entry is on the disk when the call returns.
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0
                                                                                                   : Fail();
}

int FileOps::SystemUnlinkAt(int dir_fd, const char* path, int) {
  std::wstring whole;
  if (!PathAt(dir_fd, path, whole)) return -1;
  return DeleteFileW(whole.c_str()) ? 0 : Fail();
}
int FileOps::SystemStatAt(int dir_fd, const char* path, struct stat* status, bool follow) {
  std::wstring whole;
  if (!PathAt(dir_fd, path, whole)) return -1;
  // Opened for no access at all, which any file and directory allows.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE handle = CreateFileW(whole.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Fail();
  const int result = StatOfHandle(handle, status);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (result == 0 && !follow &&
      GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && tag.ReparseTag == IO_REPARSE_TAG_SYMLINK)
    status->st_mode = S_IFLNK;
  CloseHandle(handle);
  return result;
}

int FileOps::SystemLock(int fd, bool wait) {
  const HANDLE handle = Handles().Handle(fd);
  OVERLAPPED at{};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &at)) return 0;
  if (GetLastError() == ERROR_LOCK_VIOLATION) {
    errno = EWOULDBLOCK;
    return -1;
  }
  return Fail();
}
int FileOps::SystemDuplicate(int fd) {
  bool directory = false;
  const HANDLE handle = Handles().Handle(fd, &directory);
  HANDLE copy = INVALID_HANDLE_VALUE;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, handle, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return Fail();
  return Handles().Add({copy, directory, {}});
}

bool FileOps::SystemListDirectory(const std::string& path, std::vector<std::string>& names) {
  std::wstring pattern = Win32Path(WideFromCp437(path.empty() ? "." : path));
  if (pattern.back() != L'\\' && pattern.back() != L'/' && pattern.back() != L':') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  names.clear();
  if (search == INVALID_HANDLE_VALUE) {
    // A drive's root may hold no entry at all, not even "." and "..".
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    Fail();
    return false;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Cp437FromWide(name));
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error == ERROR_NO_MORE_FILES) return true;
  errno = ErrnoForWindowsError(error);
  return false;
}

}  // namespace qb
