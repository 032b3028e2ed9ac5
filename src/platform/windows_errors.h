// Windows error codes in the terms the rest of the program reads errors in.
#pragma once

namespace qb {

// The errno of the same meaning as the Windows error `code` (GetLastError),
// so that the report codes come out as on Linux: the file and path not found
// give 2 and 3, a sharing violation 5 as any denied access, a full disk 101,
// a write-protected one 150. EIO for a code without a closer meaning.
int ErrnoForWindowsError(unsigned long code);

// Sets errno from GetLastError(); for the failure paths of the Win32 calls.
void SetErrnoFromLastError();

}  // namespace qb
