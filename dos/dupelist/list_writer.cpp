#include "dupelist/list_writer.h"

#include "runtime/dos.h"
#include "text/text.h"

namespace {

constexpr Bytes kBanner = "Quellbrand v2.00";
constexpr Bytes kNoticeLine = "Lists file names found in more than one file area";
constexpr Bytes kColumnTitles = "FileName     Found In These Areas";
constexpr Bytes kRuleLine = "------------ ----- ----- ----- ----- ----- ----- ----- ----- ----- -----";
constexpr Bytes kFooterText = " Duplicates Found";
constexpr Bytes kLineEnd = "\r\n";

constexpr char kListName[] = "VESTORN.LST";
constexpr char kTempName[] = "VESTORN.$$$";

// What goes to the file, a block at a time.
class BlockWriter {
 public:
  void Start(u16 handle) {
    handle_ = handle;
    size_ = 0;
    failure_ = {};
  }
  void Append(Bytes text) {
    for (u16 k = 0; k < text.size && !failure_; ++k) {
      block_[size_++] = text[k];
      if (size_ == sizeof block_) WriteBlock();
    }
  }
  void Append(char c) { Append(Bytes(&c, 1)); }
  FileFailure Finish() {
    if (!failure_ && size_ > 0) WriteBlock();
    return failure_;
  }

 private:
  void WriteBlock() {
    const dos::Result written = dos::Write(handle_, block_, size_);
    if (!written) {
      failure_ = {written.error, "writing", kTempName};
    } else if (written.value < size_) {
      // Storing less than asked is how DOS shows a full disk.
      failure_ = {kShortWrite, "writing", kTempName};
    }
    size_ = 0;
  }

  u16 handle_ = 0;
  char block_[4096] = {};
  u16 size_ = 0;
  FileFailure failure_;
};

// Large for the stack: one, in static room.
constinit BlockWriter writer;

void WriteLine(void* context, Bytes text) {
  BlockWriter& out = *static_cast<BlockWriter*>(context);
  out.Append(text);
  out.Append(kLineEnd);
}

FileFailure WriteText(const DupeList& list, BlockWriter& out) {
  const Bytes header[] = {kBanner, kNoticeLine, Bytes(), kColumnTitles, kRuleLine};
  for (const Bytes line : header) {
    out.Append(line);
    out.Append(kLineEnd);
  }
  ForEachLineText(list, WriteLine, &out);
  if (list.Finished) {
    out.Append(kLineEnd);
    out.Append(NumberDigits(list.DupCount).View());
    out.Append(kFooterText);
    out.Append(kLineEnd);
    out.Append(kLineEnd);
  }
  return out.Finish();
}

// A file that DOS refuses for being read-only is made a normal one and tried
// again: the Linux build replaces a read-only list and removes a stale
// read-only VESTORN.$$$ alike, as its directory allows.
dos::Result CreateTemporary() {
  dos::Result created = dos::Create(kTempName);
  if (!created && created.error == dos::kAccessDenied && dos::MakeNormal(kTempName) == 0)
    created = dos::Create(kTempName);
  return created;
}

u16 DeleteList() {
  u16 error = dos::Delete(kListName);
  if (error == dos::kAccessDenied && dos::MakeNormal(kListName) == 0) error = dos::Delete(kListName);
  return error;
}

}  // namespace

FileFailure WriteListFile(const DupeList& list) {
  const dos::Result created = CreateTemporary();
  if (!created) return {created.error, "creating", kTempName};
  writer.Start(created.value);
  const FileFailure written = WriteText(list, writer);
  if (written) {
    dos::Close(created.value);
    return written;
  }
  if (const u16 error = dos::Close(created.value); error != 0) return {error, "closing", kTempName};
  if (const u16 error = DeleteList(); error != 0 && error != dos::kFileNotFound)
    return {error, "deleting", kListName};
  if (const u16 error = dos::Rename(kTempName, kListName); error != 0) return {error, "renaming", kTempName};
  return {};
}
