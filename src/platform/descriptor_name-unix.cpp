#include <unistd.h>

#include <string_view>

#include "platform/descriptor_name.h"

namespace qb {

namespace {

// `path` without empty and "." components, so that "/dev//fd/./1" is
// "/dev/fd/1".
std::string Tidy(std::string_view path) {
  std::string tidy = path.substr(0, 1) == "/" ? "/" : "";
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (!tidy.empty() && tidy.back() != '/') tidy += '/';
    tidy += part;
  }
  return tidy;
}

// The number of `text`, all decimal digits, or -1.
int DescriptorNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return -1;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The target of the link at `path`; false when it is no link.
bool LinkTarget(const std::string& path, std::string& target) {
  char buffer[4096];
  const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) return false;
  target.assign(buffer, static_cast<std::size_t>(length));
  return true;
}

// The descriptor that `path` itself names, or -1.
int DescriptorOfName(const std::string& path) {
  const std::string tidy = Tidy(path);
  if (tidy == "/dev/stdin") return 0;
  if (tidy == "/dev/stdout") return 1;
  if (tidy == "/dev/stderr") return 2;
  for (const std::string& directory :
       {std::string("/dev/fd/"), std::string("/proc/self/fd/"), std::string("/proc/thread-self/fd/"),
        "/proc/" + std::to_string(::getpid()) + "/fd/"})
    if (tidy.rfind(directory, 0) == 0)
      return DescriptorNumber(std::string_view(tidy).substr(directory.size()));
  return -1;
}

}  // namespace

int DescriptorNamed(const std::string& path) {
  std::string current = path;
  // As many links as the system follows in one path.
  for (int links = 0; links <= 40; ++links) {
    if (const int fd = DescriptorOfName(current); fd >= 0) return fd;
    std::string target;
    if (!LinkTarget(current, target)) return -1;
    if (target.empty() || target[0] == '/') {
      current = target;
    } else {
      const std::size_t slash = current.rfind('/');
      current = slash == std::string::npos ? target : current.substr(0, slash + 1) + target;
    }
  }
  return -1;
}

}  // namespace qb
