// Names that stand for an open descriptor of the program: /dev/stdout,
// /dev/stderr, /dev/stdin, /dev/fd/N, /proc/self/fd/N, and any link whose
// chain leads to one of them.
#pragma once

#include <string>

namespace qb {

// The descriptor that `path` names, or -1. The names themselves count
// whatever stands there now (a /dev/stdout that an earlier mishap left a
// regular file still names standard output); any other path counts when it
// is a link, or a chain of links, to one of them. Windows has no such names.
int DescriptorNamed(const std::string& path);

}  // namespace qb
