/*
 * Turns DOS paths into paths this host can open, in two separate steps. HostPath works on the
 * string alone: it swaps a leading drive letter for its mapped directory, asking the drive table
 * before the environment. PathResolver::Resolve reads directories to find the letter case the
 * names really have on disk. A drive that nothing maps stays at the front of the path, which is
 * how UnmappedDrive recognises it afterwards and UnmappedDriveHint can explain it. Only the
 * resolver keeps state between calls, its cached listings and failed directories, guarded by its
 * mutex.
 */
#include "radata/host_path.h"

#include <algorithm>
#include <cerrno>

#include "platform/file_ops.h"
#include "platform/native_path.h"
#include "text/text.h"
#include "text/visible_text.h"

namespace qb {

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsPathDelimiter(char c) {
  return kPathDelimiters.find(c) != std::string_view::npos;
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

// The pointer leads into Roots, so writing through it sets the mapping. The letter check keeps the
// index within 0 to 25: 'C' and 'c' both give 2.
std::string* DriveTable::Slot(char letter) {
  if (!IsAsciiLetter(letter)) return nullptr;
  return &Roots[static_cast<std::size_t>(LowerAscii(letter) - 'a')];
}

const std::string* DriveTable::Slot(char letter) const {
  if (!IsAsciiLetter(letter)) return nullptr;
  return &Roots[static_cast<std::size_t>(LowerAscii(letter) - 'a')];
}

std::string DriveRoot(char letter, const DriveTable& drives, const char* const* environment) {
  const std::string* given = drives.Slot(letter);
  if (given == nullptr) return {};
  if (!given->empty()) return *given;
  // The final X only holds the place of the letter: for 'd' the name becomes QUELLBRAND_DRIVE_D.
  std::string variable = "QUELLBRAND_DRIVE_X";
  variable.back() = static_cast<char>(UpperChar(static_cast<unsigned char>(letter)));
  return EnvValue(variable, environment);
}

std::string HostPath(const std::string& dos_path, const char* const* environment, const DriveTable& drives) {
  std::string path = dos_path;
  // Done before the root is put in front, so a '\' inside a mapped host directory is left as it
  // is.
  if (!kDosPathsAreNative) std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
    std::string root = DriveRoot(path[0], drives, environment);
    if (!root.empty()) {
      std::string_view rest = std::string_view(path).substr(2);
      const bool rest_delimited = !rest.empty() && IsPathDelimiter(rest.front());
      const bool root_delimited = IsPathDelimiter(root.back());
      // Exactly one delimiter ends up at the join: "/dos" with "RA" and "/dos/" with "/RA" both
      // give "/dos/RA". A bare "C:" becomes "/dos/".
      if (!root_delimited && !rest_delimited) root.push_back(kPathDelimiter);
      if (root_delimited && rest_delimited) rest.remove_prefix(1);
      root.append(rest);
      // `rest` is a view into `path`, so `path` may be replaced only after `rest` has been
      // appended.
      path = std::move(root);
    }
  }
  return path;
}

std::optional<char> UnmappedDrive(std::string_view built_path) {
  if (kDosPathsAreNative || built_path.size() < 2 || built_path[1] != ':' || !IsAsciiLetter(built_path[0]))
    return std::nullopt;
  return static_cast<char>(UpperChar(static_cast<unsigned char>(built_path[0])));
}

std::string UnmappedDriveHint(char drive, const DriveTable& drives) {
  const char upper = static_cast<char>(UpperChar(static_cast<unsigned char>(drive)));
  const std::string letter(1, upper);
  const std::string variable = "QUELLBRAND_DRIVE_" + letter;
  const std::string option = "--drive=" + letter + "=DIR";
  const std::string unmapped = "drive " + letter + ": is not mapped";
  // Without a conf file all three ways are offered; with one, --dosbox-conf is left out and the
  // missing mount line is shown instead.
  if (drives.ConfFile.empty()) return unmapped + "; use " + option + ", --dosbox-conf=FILE or " + variable;
  const char lower = static_cast<char>(LowerAscii(drive));
  return unmapped + ": " + VisibleText(drives.ConfFile) + " mounts no " + letter + ":; add 'mount " + lower +
         " DIR' to its [autoexec] section, or use " + option + " or " + variable;
}

std::string HostDirectory(std::string_view path) {
  std::string directory = WithTrailingDelimiter(path);
  // A greater length means that a delimiter was added; only that one is replaced by the host's,
  // never a character of the caller's path.
  if (directory.size() > path.size()) directory.back() = kPathDelimiter;
  return directory;
}

// The caller must hold mutex_, as Resolve does. The pointer stays valid after later calls, since
// map nodes do not move and nothing is erased from listings_.
const std::vector<std::string>* PathResolver::Listing(FileOps& files, const std::string& directory,
                                                      int* descriptor_error) {
  if (auto found = listings_.find(directory); found != listings_.end()) return &found->second;
  if (missing_.count(directory) != 0) return nullptr;
  std::vector<std::string> names;
  if (!files.ListDirectory(directory, names)) {
    // Other threads may hold the descriptors for now.
    if (LacksDescriptors(errno)) {
      if (descriptor_error != nullptr) *descriptor_error = errno;
    } else {
      // Any other failure is remembered, so this resolver does not try the directory again.
      missing_[directory] = true;
    }
    return nullptr;
  }
  // Sorted by bytes, so the first case-insensitive match is the one to take.
  std::sort(names.begin(), names.end());
  return &listings_.emplace(directory, std::move(names)).first->second;
}

std::string PathResolver::Resolve(FileOps& files, const std::string& path, int* descriptor_error) {
  // Held through the directory reads as well, so two threads neither change the maps at once nor
  // list the same directory twice.
  const std::lock_guard<std::mutex> lock(mutex_);
  const std::string whole = path.substr(0, path.find('\0'));
  std::string resolved;
  std::size_t start = 0;
  if (!whole.empty() && whole.front() == '/') {
    resolved.push_back('/');
    start = 1;
  }
  // With <=, a path ending in '/' gets one last, empty round that adds nothing and leaves through
  // the break, so the final '/' is kept.
  while (start <= whole.size()) {
    std::size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    std::string component = whole.substr(start, end - start);
    if (!component.empty() && component != "." && component != "..") {
      // The directory listed is the part already resolved, so each corrected name serves the next
      // step: for "/ra/files.ra" on a disk holding "/RA/FILES.RA", "/" yields "RA" and then "/RA/"
      // yields "FILES.RA". A component without a match, or in a directory that cannot be listed,
      // is kept as given.
      if (const auto* names = Listing(files, resolved.empty() ? "." : resolved, descriptor_error)) {
        if (!std::binary_search(names->begin(), names->end(), component)) {
          auto match = std::find_if(names->begin(), names->end(), [&](const std::string& name) {
            return EqualIgnoringAsciiCase(name, component);
          });
          if (match != names->end()) component = *match;
        }
      }
    }
    resolved += component;
    if (end == whole.size()) break;
    resolved += '/';
    start = end + 1;
  }
  return resolved;
}

}  // namespace qb
