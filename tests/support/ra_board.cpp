// STUB: replaced by the board writer.
#include "ra_board.h"

#include <stdexcept>

namespace qb::board {
std::uint64_t WriteBoard(const BoardSpec&, const std::string&) { return 0; }
std::string ConfigRecordBytes(const std::string&) { return {}; }
std::string AreaRecordBytes(const std::string&) { return {}; }
std::string IndexRecordBytes(const std::string&) { return {}; }
BoardSpec ParseBoardDescription(const std::string&) { throw std::runtime_error("not yet"); }
TempDir::TempDir() {}
TempDir::~TempDir() {}
std::string ReadFile(const std::string&) { return {}; }
void WriteFile(const std::string&, const std::string&) {}
bool FileExists(const std::string&) { return false; }
}  // namespace qb::board
