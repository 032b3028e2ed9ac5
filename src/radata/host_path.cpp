// STUB: replaced by the host path rules.
#include "radata/host_path.h"

namespace qb {
std::string HostPath(const std::string& dos_path, const char* const*) { return dos_path; }
std::string PathResolver::Resolve(FileOps&, const std::string& path) { return path; }
const std::vector<std::string>* PathResolver::Listing(FileOps&, const std::string&) { return nullptr; }
}  // namespace qb
