/*
 * Supplies the help screen and the version and licence notice as string views that the caller
 * prints but does not own. The help is a literal fixed at compile time, while the version notice
 * is put together at run time on the first request and kept. Neither depends on the settings of a
 * run, so both can be asked for before any are read.
 */
#include "run/usage.h"

#include <string>

#include "text/program_texts.h"

namespace qb {

// The view points into a string literal, which lives as long as the program, so it can be kept and
// nothing is allocated. Its length is found by looking for the terminating zero, so a zero byte
// inside the text would cut the help short there.
std::string_view UsageText() {
  // Adjacent literals are joined with nothing between them, so each line needs its own \n. Option
  // descriptions start after 24 characters: "--exclude=PATTERN" with its indent takes 23 and just
  // fits, while "--dosbox-conf=FILE" takes 24 and would touch its description, which therefore
  // starts on the next line.
  return "Usage: quellbrand [OPTION]... [/NOEXT] [/S<n>]\n"
         "List the file names of an RA 2.xx bulletin board that stand in more than one\n"
         "file area, with the areas that hold them, in VESTORN.LST.\n"
         "\n"
         "DOS switches (any letter case; other words are ignored):\n"
         "  /NOEXT                compare names without their extensions\n"
         "  /S<n>                 compare area n (decimal, or hex after $) with all\n"
         "                        others; /S0 or a bad number: all areas\n"
         "\n"
         "Options (a value may also follow as the next argument):\n"
         "  -h, --help, /?        show this help and exit\n"
         "  -V, --version         show the version and licence and exit\n"
         "      --list=FILE       write the list to FILE instead of ./VESTORN.LST\n"
         "      --json=FILE       also write the list as JSON (- for standard output)\n"
         "      --csv=FILE        also write the list as CSV (- for standard output)\n"
         "      --no-screen       run headless, as without a terminal\n"
         "      --ignore-case     compare names without regard to ASCII letter case\n"
         "      --exclude=PATTERN never compare names matching PATTERN (* and ?, any\n"
         "                        letter case); may be repeated\n"
         "      --exclude-from=FILE\n"
         "                        the same for each pattern line of FILE (# comments)\n"
         "      --skip-area=N[,N...]\n"
         "                        treat areas N as unused slots; may be repeated\n"
         "      --drive=X=DIR     drive X: in RA and the database path is DIR; may be\n"
         "                        repeated; wins over --dosbox-conf\n"
         "      --dosbox-conf=FILE\n"
         "                        take the drives from the mount lines of a DOSBox\n"
         "                        configuration's [autoexec]; wins over the variables\n"
         "      --summary         print one line of counts at the end of every run\n"
         "                        that writes a list\n"
         "      --since=OLD.json  compare with an earlier --json list: the summary gives\n"
         "                        the new and gone names, the JSON marks them\n"
         "  --                    the arguments after it go to the DOS switches\n"
         "\n"
         "Environment:\n"
         "  RA                    the RA system directory (unset or empty: the current\n"
         "                        directory)\n"
         "  QUELLBRAND_DRIVE_X    the directory that drive X: stands for in DOS paths\n"
         "  QUELLBRAND_THREADS    the threads that read and compare the board, the main\n"
         "                        thread among them (1 to 64)\n"
         "  TERM=dumb             run headless\n"
         "  NO_COLOR              draw the screen without colours\n"
         "\n"
         "Exit status:\n"
         "  0    the run finished, or was stopped with ESC\n"
         "  1    a file it needs cannot be opened (\"Cannot Open\" line), or an area\n"
         "       was skipped because its index cannot be opened\n"
         "  2    a bad command line; nothing was read or written\n"
         "  2, 3, 4, 5, 6, 8, 17, 100, 101, 150, 152, 162\n"
         "       a failed file operation (\"Runtime error NNN at ...\")\n"
         "  203  out of memory\n"
         "  129, 131, 143  SIGHUP, SIGQUIT, SIGTERM; 128+n  another signal n\n"
         "  255  Ctrl-C\n"
         "\n"
         "Full documentation: man quellbrand\n";
}

// The returned view refers to the function's static string, so it stays valid after the call,
// until static objects are destroyed at exit.
std::string_view VersionText() {
  // Built once, on the first call; a local string without static would leave the view dangling.
  // The names are string views, which + does not join to a literal, hence the conversions to
  // std::string.
  static const std::string text = std::string(kProgramName) + " " + std::string(kProgramVersion) +
                                  "\n"
                                  "Copyright (c) 2024 Quellbrand developers; MIT License (see LICENSE); "
                                  "there is NO WARRANTY.\n";
  return text;
}

}  // namespace qb
