#include "run/run_end.h"

#include "dupelist/dupe_list.h"
#include "runtime/dos.h"
#include "screen/screen_platform.h"
#include "text/text.h"

namespace {

TextBuffer<320> report;
Bytes doing = "starting";
bool ending = false;

void SetReport(u16 code, Bytes operation, Bytes file) {
  char digits[3];
  ThreeDigits(code, digits);
  report.Clear();
  report.Append("Runtime error ");
  report.Append(Bytes(digits, 3));
  report.Append(" at ");
  report.Append(operation);
  if (!file.empty()) {
    report.Append(' ');
    report.Append(file);
  }
  report.Append('.');
}

[[noreturn]] void Finish(EndKind kind, u16 status) {
  // An end met while ending (a write-out at the end that fails) is the
  // end's own business below, never a second end.
  if (!ending) {
    ending = true;
    // Out of memory, what is on disk stays the last written.
    if (kind != EndKind::OutOfMemory) {
      const FileFailure failure = WriteListOut(TheList());
      if (failure && kind != EndKind::Failure) {
        SetReport(failure.code, failure.operation, failure.file);
        kind = EndKind::Failure;
        status = failure.code;
      }
    }
  }
#ifdef QUELLBRAND_SCREEN_DUMP
  screen::DumpScreen();
#endif
  screen::Finish();
  if (report.Size() > 0) {
    report.Append("\r\n");
    dos::Write(1, report.View().data, report.Size());
  }
  dos::Exit(static_cast<u8>(status));
}

}  // namespace

void SetDoing(Bytes now) {
  doing = now;
}

void EndRun(EndKind kind, u8 status) {
  Finish(kind, status);
}

void FailFileOperation(u16 code, Bytes operation, Bytes file) {
  SetReport(code, operation, file);
  Finish(EndKind::Failure, code);
}

void Fail(const FileFailure& failure) {
  FailFileOperation(failure.code, failure.operation, failure.file);
}

void RunOutOfMemory() {
  SetReport(kOutOfMemory, doing, {});
  Finish(EndKind::OutOfMemory, kOutOfMemory);
}
