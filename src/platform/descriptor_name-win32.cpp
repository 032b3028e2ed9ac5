/*
 * Answers -1 for every path, without looking at the path or the system.
 */
#include "platform/descriptor_name.h"

namespace qb {

int DescriptorNamed(const std::string&) {
  return -1;
}

}  // namespace qb
