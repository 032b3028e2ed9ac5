// The POSIX names the file-operation seam speaks in: open flags, AT_FDCWD and
// error numbers. On Linux they are the system's own. The Windows C runtime
// lacks some of them; there they get values of their own, which only the
// Win32 file layer reads (or, for the error numbers, sets).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#ifdef _WIN32
#ifndef AT_FDCWD
#define AT_FDCWD (-100)
#endif
// Directories are opened only as a place to create, rename and delete in.
#ifndef O_DIRECTORY
#define O_DIRECTORY 0x00100000
#endif
// Neither matters on Windows: handles are never inherited unless asked for,
// and a console is never taken as a controlling terminal.
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
// A record file that is no regular file is refused after the open.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0x00200000
#endif
// A file is created with CREATE_NEW, which never follows a link in its place.
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0x00400000
#endif
// File kinds the Windows C runtime has no name for; only output places ask.
#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#ifndef S_IFSOCK
#define S_IFSOCK 0xC000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(m) (((m)&S_IFMT) == S_IFSOCK)
#endif
#ifndef ENXIO
#define ENXIO 6
#endif
#ifndef EDQUOT
#define EDQUOT 200
#endif
#ifndef ENOMEDIUM
#define ENOMEDIUM 201
#endif
#endif
