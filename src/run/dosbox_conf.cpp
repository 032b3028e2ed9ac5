/*
 * Turns the text of an emulator configuration into a table of drives and host directories, in one
 * pass over its lines. DosboxMounts notes whether the current section is autoexec and hands the
 * lines there to ReadMount, which splits them with Words and accepts or refuses them.
 * HostDirectoryOf then makes a host path of an accepted one. Command, options and section names
 * are compared in lower case, while the path keeps the case it was written in.
 */
#include "run/dosbox_conf.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/native_path.h"

namespace qb {

namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
  return lower;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The carriage return counts as blank, so in a file with CRLF line ends "[autoexec]\r" still ends
// in ']' for the section test.
std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

// Words split at blanks; a double-quoted stretch keeps its blanks and loses
// its quotes, as the emulator's command line reads it.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // A quote starts a word by itself, so "" gives an empty word; ReadMount refuses that as a
      // path.
      in_word = true;
    } else if (IsBlank(c) && !quoted) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

// The options of mount that take the next word as their value.
bool TakesValue(const std::string& option) {
  static constexpr std::string_view kValued[] = {"-t", "-label", "-freesize", "-size", "-usecd", "-ide"};
  return std::find(std::begin(kValued), std::end(kValued), option) != std::end(kValued);
}

bool IsDelimiter(char c) {
  return kPathDelimiters.find(c) != std::string_view::npos;
}

// Absolute on this system: "/srv/dos/c"; on Windows also "D:\DOSBox\C" and
// "\\server\share" (a path from the root of the current drive, "\DOSBox",
// is left as it stands too).
bool IsAbsolute(const std::string& path) {
  // front() needs a path that is not empty, which ReadMount has made sure of.
  if (IsDelimiter(path.front())) return true;
  return kDosPathsAreNative && path.size() >= 2 && path[1] == ':';
}

bool IsImageName(std::string_view path) {
  // The dot must lie in the last part of the path: "/srv/GAME.ISO" is an image,
  // "/srv/cd.iso/files" is not, as a delimiter follows its last dot.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find_first_of(kPathDelimiters, dot) != std::string_view::npos)
    return false;
  static constexpr std::string_view kImages[] = {".iso", ".cue", ".bin", ".img", ".ima",
                                                 ".vhd", ".mdf", ".ccd", ".chd"};
  const std::string extension = Lower(path.substr(dot));
  return std::find(std::begin(kImages), std::end(kImages), extension) != std::end(kImages);
}

struct Mount {
  char drive = 0;
  std::string path;
};

// The drive and directory of one autoexec line, if it mounts a directory.
bool ReadMount(std::string_view line, Mount& mount) {
  if (!line.empty() && line.front() == '@') line.remove_prefix(1);
  const std::vector<std::string> words = Words(line);
  if (words.empty() || Lower(words.front()) != "mount") return false;
  std::string type = "dir";
  std::vector<std::string> places;
  for (std::size_t k = 1; k < words.size(); ++k) {
    const std::string word = Lower(words[k]);
    if (word.size() > 1 && word.front() == '-') {
      if (word == "-u") return false;  // an unmount
      if (TakesValue(word) && k + 1 < words.size()) {
        if (word == "-t") type = Lower(words[k + 1]);
        // Steps over the value, so that in "mount d /cd -t cdrom" the word "cdrom" is not taken
        // for a place.
        ++k;
      }
      continue;
    }
    // The word as written, not its lower-case copy: host paths may depend on case.
    places.push_back(words[k]);
  }
  if (places.size() < 2) return false;
  const std::string& drive = places[0];
  // Takes "c" and "C:" but not "cd"; the size is tested first, so drive[0] exists when it is read.
  const bool letter = (drive.size() == 1 || (drive.size() == 2 && drive[1] == ':')) &&
                      LowerAscii(drive[0]) >= 'a' && LowerAscii(drive[0]) <= 'z';
  if (!letter || places[1].empty()) return false;
  if (type == "overlay") return false;  // holds only the changes made over another mount
  // A CD-ROM mount of a plain directory is kept; only an image name is refused.
  if ((type == "cdrom" || type == "iso") && IsImageName(places[1])) return false;
  mount = {drive[0], places[1]};
  return true;
}

std::string HostDirectoryOf(const std::string& path, std::string_view directory, std::string_view home) {
  if (path == "~" || (path.size() >= 2 && path[0] == '~' && IsDelimiter(path[1]))) {
    if (home.empty()) return {};
    // substr(1) keeps the delimiter: "~/dos" with home "/home/u" gives "/home/u/dos". A path such
    // as "~x/dos" is not expanded and counts as relative.
    return std::string(home) + path.substr(1);
  }
  if (IsAbsolute(path) || directory.empty()) return path;
  std::string joined(directory);
  if (!IsDelimiter(joined.back())) joined.push_back(kPathDelimiter);
  return joined + path;
}

}  // namespace

DriveTable DosboxMounts(std::string_view text, std::string_view directory, std::string_view home) {
  DriveTable drives;
  bool in_autoexec = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      in_autoexec = Lower(Trimmed(line.substr(1, line.size() - 2))) == "autoexec";
      continue;
    }
    Mount mount;
    if (!in_autoexec || !ReadMount(line, mount)) continue;
    std::string* slot = drives.Slot(mount.drive);
    // The first mount of a drive wins. A "~" path without a home leaves the slot empty, so a later
    // mount of that drive can still fill it.
    if (!slot->empty()) continue;
    *slot = HostDirectoryOf(mount.path, directory, home);
  }
  return drives;
}

}  // namespace qb
