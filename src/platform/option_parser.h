// getopt_long, the C library's parser of GNU long options (glibc's on Linux,
// mingw-w64's on Windows), which reads the command line's long options.
#pragma once

#include <getopt.h>
