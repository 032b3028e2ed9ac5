// How the DOS-style paths of an RA installation are carried over to this host.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class FileOps;

// The host directories that drive letters stand for, as the command line
// gives them (--drive, --dosbox-conf). A letter left empty here falls back to
// the variable QUELLBRAND_DRIVE_X.
struct DriveTable {
  std::array<std::string, 26> Roots;  // A to Z
  // The --dosbox-conf file the mounts were read from, as given; empty when
  // none was, so that the hint at an unmapped drive names what was tried.
  std::string ConfFile;

  // The slot of `letter` (either case), or null for anything but a letter.
  std::string* Slot(char letter);
  const std::string* Slot(char letter) const;
};

// What drive `letter` stands for: the table's entry, else the value of
// QUELLBRAND_DRIVE_X (X upper case); empty when neither maps it.
std::string DriveRoot(char letter, const DriveTable& drives, const char* const* environment);

// Replaces a leading drive "X:" by DriveRoot when that is not empty, with a
// delimiter between the root and the rest when neither supplies one. On Linux
// a '\' is read as '/'; on Windows the path is the system's own, so a drive
// that nothing maps is the host's drive of that letter and the delimiters are
// kept as they stand.
std::string HostPath(const std::string& dos_path, const char* const* environment,
                     const DriveTable& drives = {});

// The drive letter (upper case) that a path built by HostPath still begins
// with, which means that nothing mapped it; none on Windows, where such a
// drive is the system's own.
std::optional<char> UnmappedDrive(std::string_view built_path);
// The hint at a drive that nothing mapped: "drive X: is not mapped" and the
// ways not yet tried; when the --dosbox-conf file was given and mounts no
// such drive, it names the file and the line the file lacks.
std::string UnmappedDriveHint(char drive, const DriveTable& drives);
// WithTrailingDelimiter with this system's delimiter: '/' on Linux, '\' on
// Windows ("C:\RA" gives "C:\RA\", "C:" stays "C:").
std::string HostDirectory(std::string_view path);

// Finds the file a built path names. When the exact path does not exist, each
// missing component is matched without regard to ASCII letter case in its
// directory; an exact match wins, and among several matches the one that sorts
// first by bytes. Directory listings are cached for the run. The path is cut at
// its first NUL byte. Returns the path to open (unchanged when nothing better
// is found, so the open then fails with the system's own error). Safe to use
// from several threads at once. A directory that cannot be listed for want of
// file descriptors is listed again next time, and its error is put in
// `*descriptor_error` (when given).
class PathResolver {
 public:
  std::string Resolve(FileOps& files, const std::string& path, int* descriptor_error = nullptr);

 private:
  const std::vector<std::string>* Listing(FileOps& files, const std::string& directory,
                                          int* descriptor_error);
  std::mutex mutex_;                                          // the index files are opened on several threads
  std::map<std::string, std::vector<std::string>> listings_;  // directory -> sorted names
  std::map<std::string, bool> missing_;                       // directories that cannot be read
};

}  // namespace qb
