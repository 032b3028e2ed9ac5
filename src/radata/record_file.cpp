// STUB: replaced by the record-file reader.
#include "radata/record_file.h"

#include "platform/file_ops.h"

namespace qb {
RecordFile::RecordFile(FileOps& files, int fd, std::string path, std::size_t record_size)
    : files_(&files), fd_(fd), path_(std::move(path)), record_size_(record_size) {}
RecordFile::RecordFile(RecordFile&&) noexcept = default;
RecordFile& RecordFile::operator=(RecordFile&&) noexcept = default;
RecordFile::~RecordFile() { (void)files_; (void)fd_; (void)buffer_start_; (void)buffer_length_; }
std::optional<RecordFile> OpenRecords(FileOps&, const std::string&, std::size_t) { return std::nullopt; }
void NextRecord(RecordFile&, std::span<std::uint8_t>) {}
void GoToRecord(RecordFile&, std::uint32_t) {}
bool AtEnd(RecordFile&) { return true; }
std::uint32_t RecordIndex(const RecordFile& f) { return static_cast<std::uint32_t>(f.position_); }
void CloseRecords(RecordFile&) {}
}  // namespace qb
