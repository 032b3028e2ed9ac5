// The long options: which arguments they take out of the command line, what
// they set, and the errors they give, before anything is read for the run.
#include "run/long_options.h"
#include "file_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "captured_stream.h"
#include "options_summary.h"
#include "platform/file_ops.h"
#include "platform/native_path.h"
#include "run/run_state.h"

namespace {

using qb::CommandLine;
using qb::TakeLongOptions;
using qb::board::TempDir;

// The brackets keep an empty argument visible as [] and tell one argument with a space from two
// arguments.
std::string Describe(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "[" + argument + "]";
  return text;
}

// Covers only the options, not the DOS arguments or the error, which the tests check apart. Each
// option set adds a space and its text in a fixed order, so "--ignore-case" given before
// "--no-screen" still reads " no-screen ignore-case".
std::string Summary(const CommandLine& c) {
  return qb::testing::OptionsSummary(c.options);
}

// A repeated --list keeps the last value, while --exclude and --skip-area add up.
// "--skip-area=2,4" splits at the comma, "007" is read as decimal 7, and 4294967295 is the largest
// number 32 bits hold.
TEST(LongOptions, SortsTheArgumentsAndKeepsTheDosOnesInOrder) {
  const struct {
    std::vector<std::string> arguments;
    std::string options;
    // What the DOS switches get afterwards, in the order given, with "--" itself taken out; an
    // empty argument is kept.
    std::vector<std::string> dos;
  } cases[] = {
      {{}, "", {}},
      {{"/S2", "/NOEXT", "word", "-NOEXT", "-", ""}, "", {"/S2", "/NOEXT", "word", "-NOEXT", "-", ""}},
      // Only -h and -V are short options; a cluster or any other dash word is a DOS parameter.
      {{"-hV", "-x", "-Sx"}, "", {"-hV", "-x", "-Sx"}},
      {{"/S2", "--ignore-case", "/NOEXT", "--no-screen"}, " no-screen ignore-case", {"/S2", "/NOEXT"}},
      // A value as the next argument is taken whatever it looks like.
      {{"--list", "/S2", "/S3"}, " list=/S2", {"/S3"}},
      {{"--json", "-h", "--csv", "/?"}, " json=-h csv=/?", {}},
      {{"--list", "--", "/S4"}, " list=--", {"/S4"}},
      {{"--list=a=b", "--json=-", "--csv=x.csv"}, " list=a=b json=- csv=x.csv", {}},
      {{"--list=one", "--list=two"}, " list=two", {}},
      {{"--exclude=*.TXT", "--exclude", "README*", "--exclude-from", "f"},
       " exclude=*.TXT exclude=README* exclude-from=f",
       {}},
      {{"--skip-area=2,4", "--skip-area", "007", "--skip-area=4294967295"},
       " skip=2 skip=4 skip=7 skip=4294967295",
       {}},
      // Unambiguous abbreviations, as GNU programs take them.
      {{"--ign", "--no", "--skip=3", "--exclude-f", "g"}, " no-screen ignore-case exclude-from=g skip=3", {}},
      // Drives in either case, the last for a letter; DIR may hold '='.
      {{"--drive=c=/srv/c", "--drive", "D=/srv/d=x", "--drive=C=/srv/c2", "--dosbox-conf", "dosbox.conf"},
       " drive=C=/srv/c2 drive=D=/srv/d=x dosbox-conf=dosbox.conf",
       {}},
      {{"--summary", "--since=old.json", "--sum"}, " summary since=old.json", {}},
      {{"--since", "old.json", "--json=new.json"}, " json=new.json since=old.json", {}},
      // "--" ends the long options; what follows goes to the DOS switches.
      {{"/S1", "--", "--list", "x", "-h"}, "", {"/S1", "--list", "x", "-h"}},
      {{"--"}, "", {}},
      // Help and version end the reading, so what follows is not looked at.
      {{"/?"}, " help", {}},
      {{"-h", "--frobnicate"}, " help", {}},
      {{"/S2", "--help"}, " help", {"/S2"}},
      {{"-V"}, " version", {}},
      {{"--vers", "--list"}, " version", {}},
  };
  // The error is compared as well, so a case cannot pass on options that were gathered before a
  // failure.
  for (const auto& c : cases) {
    const CommandLine got = TakeLongOptions(c.arguments);
    EXPECT_EQ(got.error, "") << Describe(c.arguments);
    EXPECT_EQ(Summary(got), c.options) << Describe(c.arguments);
    EXPECT_EQ(got.dos_arguments, c.dos) << Describe(c.arguments);
  }
}

// Whichever comes first decides: --frobnicate before --help is an error here, though -h before
// --frobnicate gives help above. Area numbers must be plain digits from 1 to 4294967295, so
// 4294967296 is one too many, and "3," fails on the empty piece after its comma. The sign and the
// leading space, which strtoul would let pass, are refused too.
TEST(LongOptions, BadOptionsAndValuesAreErrors) {
  const struct {
    std::vector<std::string> arguments;
    // The whole message without the program's name; an option's name is repeated as it was typed,
    // so "--ex" stays short.
    std::string error;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"/S2", "--frob=3"}, "unknown option '--frob=3'"},
      {{"--frobnicate", "--help"}, "unknown option '--frobnicate'"},
      {{"--list"}, "option '--list' requires an argument"},
      {{"/S1", "--skip-area"}, "option '--skip-area' requires an argument"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"--no-screen=1"}, "option '--no-screen' doesn't allow an argument"},
      {{"--ex=A"}, "option '--ex' is ambiguous; possibilities: '--exclude' '--exclude-from'"},
      {{"--skip-area=x"}, "--skip-area: invalid area number 'x'"},
      {{"--skip-area=0"}, "--skip-area: invalid area number '0'"},
      {{"--skip-area=1,,2"}, "--skip-area: invalid area number ''"},
      {{"--skip-area=3,"}, "--skip-area: invalid area number ''"},
      {{"--skip-area=-1"}, "--skip-area: invalid area number '-1'"},
      {{"--skip-area= 1"}, "--skip-area: invalid area number ' 1'"},
      {{"--skip-area=4294967296"}, "--skip-area: invalid area number '4294967296'"},
      {{"--list=-"},
       std::string("--list: the list cannot go to standard output; ") +
           (qb::kDosPathsAreNative ? "use --json=- or --csv=-"
                                   : "use --list=/dev/stdout into a pipe, or --json=- or --csv=-")},
      {{"--exclude="}, "--exclude: empty pattern"},
      {{"--exclude-from="}, "--exclude-from: empty file name"},
      {{"--json=-", "--csv", "-"}, "--json and --csv cannot both go to standard output"},
      {{"--drive=C"}, "--drive: expected X=DIR with X a drive letter, got 'C'"},
      {{"--drive=C="}, "--drive: expected X=DIR with X a drive letter, got 'C='"},
      {{"--drive=CD=/x"}, "--drive: expected X=DIR with X a drive letter, got 'CD=/x'"},
      {{"--drive=1=/x"}, "--drive: expected X=DIR with X a drive letter, got '1=/x'"},
      {{"--drive=C:=/x"}, "--drive: expected X=DIR with X a drive letter, got 'C:=/x'"},
      {{"--drive="}, "--drive: expected X=DIR with X a drive letter, got ''"},
      {{"--dosbox-conf="}, "--dosbox-conf: empty file name"},
      {{"--since=", "--summary"}, "--since: empty file name"},
      {{"--since=old.json"}, "--since needs --summary or --json to show what changed"},
      {{"--since=old.json", "--csv=x.csv"}, "--since needs --summary or --json to show what changed"},
  };
  for (const auto& c : cases) {
    const CommandLine got = TakeLongOptions(c.arguments);
    EXPECT_EQ(got.error, c.error) << Describe(c.arguments);
    // An error must also count as an end before the run, so that the caller does not go on to scan
    // with half-read options.
    EXPECT_TRUE(qb::EndsBeforeRun(got)) << Describe(c.arguments);
  }
}

// What needs the file system: the output places and the pattern files.
TEST(LongOptions, OutputsMustBeFilesInExistingDirectories) {
  TempDir dir;
  // A regular file used as a parent directory gives "Not a directory", unlike the missing one,
  // which gives "No such file or directory".
  qb::board::WriteFile(dir / "taken", "x");
  const std::string d = dir.Path();
  // An output that does not exist yet is accepted if its directory does. Two outputs clash by the
  // place they name and not by their spelling: "/./a" and "//a" are both the same file as "/a",
  // although no such file exists.
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--list=" + d + "/out.lst", "--json=" + d + "/out.json", "--csv=-"}, ""},
      {{"--list=" + d}, "--list: cannot write '" + d + "': Is a directory"},
      {{"--list=" + d + "/"}, "--list: cannot write '" + d + "/': Is a directory"},
      {{"--json=" + d + "/.."}, "--json: cannot write '" + d + "/..': Is a directory"},
      {{"--csv=" + d + "/missing/x.csv"},
       "--csv: cannot write '" + d + "/missing/x.csv': No such file or directory"},
      {{"--csv=" + d + "/taken/x.csv"}, "--csv: cannot write '" + d + "/taken/x.csv': Not a directory"},
      {{"--json="}, "--json: empty file name"},
      {{"--list=" + d + "/a", "--json=" + d + "/./a"}, "--json: '" + d + "/./a' is also the --list file"},
      {{"--json=" + d + "/a", "--csv=" + d + "//a"}, "--csv: '" + d + "//a' is also the --json file"},
      // Without --list the list is VESTORN.LST here.
      {{"--csv=VESTORN.LST"}, "--csv: 'VESTORN.LST' is also the list file"},
      {{"--exclude-from=" + d + "/none"},
       "--exclude-from: cannot read '" + d + "/none': No such file or directory"},
      {{"--exclude-from=" + d}, "--exclude-from: cannot read '" + d + "': Is a directory"},
      {{"--dosbox-conf=" + d + "/none"},
       "--dosbox-conf: cannot read '" + d + "/none': No such file or directory"},
      {{"--dosbox-conf", d}, "--dosbox-conf: cannot read '" + d + "': Is a directory"},
      // A --since list that does not exist yet is the first night.
      {{"--summary", "--since=" + d + "/none"}, ""},
      {{"--summary", "--since=" + d}, "--since: cannot read '" + d + "': Is a directory"},
  };
  for (const auto& c : cases) {
    CommandLine got = TakeLongOptions(c.arguments);
    // The command line alone is in order in every case, so an error found below can come only from
    // the step that looks at the file system.
    ASSERT_EQ(got.error, "") << Describe(c.arguments);
    qb::ReadOptionFiles(qb::SystemFileOps(), got);
    EXPECT_EQ(got.error, c.error) << Describe(c.arguments);
  }
}

// Patterns from the command line come first, then those of the files: B is wanted before README.*
// although its option stands after both --exclude-from options.
TEST(LongOptions, PatternFilesGiveOnePatternALine) {
  TempDir dir;
  // Seven lines give three patterns. The comments, one of them after a tab, and the two blank
  // lines drop out; CR and outer spaces are trimmed, the space inside "file list.txt" stays, and
  // the last line needs no line end.
  qb::board::WriteFile(dir / "one", "# readmes\nREADME.*\r\n\n   \n  *.BAK  \n\t#not this\nfile list.txt");
  qb::board::WriteFile(dir / "two", "");
  CommandLine got = TakeLongOptions(
      {"--exclude=A?", "--exclude-from=" + dir / "one", "--exclude-from", dir / "two", "--exclude=B"});
  qb::ReadOptionFiles(qb::SystemFileOps(), got);
  ASSERT_EQ(got.error, "");
  const std::vector<std::string> want = {"A?", "B", "README.*", "*.BAK", "file list.txt"};
  EXPECT_EQ(got.options.excludes, want);

  qb::RunState state;
  qb::ApplyLongOptions(got.options, state);
  // Matching ignores letter case without --ignore-case being given, as "b" against B and
  // "readme.1st" against README.* show.
  for (const char* name : {"AX", "b", "readme.1st", "OLD.BAK", "FILE LIST.TXT"})
    EXPECT_TRUE(state.Scan.ExcludePatterns.Matches(name)) << name;
  // "A?" asks for an A and one more character, and no other pattern fits a lone C.
  EXPECT_FALSE(state.Scan.ExcludePatterns.Matches("C"));
}

// --drive wins over the configuration file, whose relative paths lie below
// its own directory and whose "~" is HOME.
TEST(LongOptions, DrivesFromTheOptionsBeforeThoseOfTheFile) {
  if (qb::kDosPathsAreNative) GTEST_SKIP() << "drive letters are the system's own";
  TempDir dir;
  // The file lies in a directory of its own below the temporary one, so a path resolved against
  // any other directory would show up in drive D.
  qb::board::WriteFile(dir / "emu/dosbox.conf", "[autoexec]\nmount c /srv/c\nmount d dos/d\nmount e ~/e\n");
  // Drive C is given in both places to show which one wins; D and E come from the file alone.
  CommandLine got = TakeLongOptions({"--drive=C=/opt/c", "--dosbox-conf=" + dir / "emu/dosbox.conf"});
  const std::string home = "HOME=" + dir / "home";
  // A null-terminated list in the form of environ. It points into the string above, which must
  // therefore live until the options are read, and it keeps the tester's real HOME out of the
  // result.
  const char* environment[] = {home.c_str(), nullptr};
  qb::ReadOptionFiles(qb::SystemFileOps(), got, environment);
  ASSERT_EQ(got.error, "");
  qb::RunState state;
  qb::ApplyLongOptions(got.options, state);
  EXPECT_EQ(*state.Drives.Slot('C'), "/opt/c");
  EXPECT_EQ(*state.Drives.Slot('D'), dir / "emu/dos/d");
  EXPECT_EQ(*state.Drives.Slot('E'), dir / "home/e");
  // A drive that neither source maps has an empty slot, not a missing one.
  EXPECT_EQ(*state.Drives.Slot('F'), "");
}

// A value that would retitle the terminal and forge a line of its own: every
// message that repeats it shows its control bytes as escapes.
TEST(LongOptions, MessagesEscapeTheValuesTheyRepeat) {
  TempDir dir;
  // ESC ]0; up to BEL sets a terminal's title, the line feed would start a line that looks like
  // the program's own, and 0x9B is the one-byte form of ESC [.
  const std::string forged = "\x1B]0;X\x07\nquellbrand: FORGED\r\x9B";
  // The directory part does not exist, so each option that opens or creates this path fails and
  // quotes it.
  const std::string missing = dir / ("no" + forged + "/file");
  // Some of these fail while the arguments are sorted, the others only once the files are looked
  // at, so both sources of messages are covered.
  std::vector<std::vector<std::string>> cases = {
      {"--list=" + missing},
      {"--json=" + missing},
      {"--csv=" + missing},
      {"--exclude-from=" + missing},
      {"--dosbox-conf=" + missing},
      {"--skip-area=1," + forged},
      {"--drive=" + forged},
      {"--" + forged},
      {"--list=a", "--json=a" + forged, "--csv=a" + forged},
  };
#ifndef _WIN32
  // The reason a list is refused quotes what the parser last read.
  const std::string bad = dir / ("bad" + forged + ".json");
  // Neither byte can begin a JSON document, so the list is refused, and the reason repeats them
  // next to the file name.
  qb::board::WriteFile(bad, "\x9B\x1B");
  cases.push_back({"--summary", "--since=" + bad});
  // A missing --since list is the first night, no error; one below a file is.
  cases.push_back({"--summary", "--since=" + bad + "/file"});
#endif
  for (const auto& arguments : cases) {
    SCOPED_TRACE(Describe(arguments));
    CommandLine got = TakeLongOptions(arguments);
    // Called even when the arguments already gave an error, which must still be there afterwards.
    qb::ReadOptionFiles(qb::SystemFileOps(), got);
    ASSERT_NE(got.error, "");
    qb::testing::CapturedStream out, err;
    // A bad command line is answered on the error stream with exit status 2.
    EXPECT_EQ(qb::AnswerCommandLine(got, out.Stream(), err.Stream()), 2);
    std::string shown;
    err.ReadInto(shown);
    EXPECT_NE(shown.find("\\x1B"), std::string::npos) << shown;
    // The message's own two line ends, and no other control byte.
    std::size_t controls = 0;
    // Counts the C0 controls, DEL and the C1 range 0x80 to 0x9F. The bytes are taken as unsigned
    // because a negative char would pass the first comparison whatever it was.
    for (unsigned char c : shown) controls += c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) ? 1 : 0;
    EXPECT_EQ(controls, 2u) << shown;
    // The forged text may still appear within the message, but not at the start of a line.
    EXPECT_EQ(shown.find("\nquellbrand: FORGED"), std::string::npos) << shown;
  }
}

// Checks the step from parsed options to the state that a run works with.
TEST(LongOptions, AppliedToTheRunState) {
  CommandLine got = TakeLongOptions(
      {"--skip-area=9,2", "--skip-area=2", "--list=out/dupes.lst", "--json=-", "--ignore-case"});
  ASSERT_EQ(got.error, "");
  qb::RunState state;
  qb::ApplyLongOptions(got.options, state);
  // The areas arrive as 9, 2 and 2 and end up sorted with the repeat dropped.
  EXPECT_EQ(state.Scan.SkipAreas, (std::vector<std::uint32_t>{2, 9}));
  EXPECT_TRUE(state.Scan.IgnoreCase);
  // The path is split at its last slash. The temporary name is the whole file name with .$$$
  // added, so it lies in the same directory as the list.
  EXPECT_EQ(state.ListFile.directory, "out");
  EXPECT_EQ(state.ListFile.name, "dupes.lst");
  EXPECT_EQ(state.ListFile.temp_name, "dupes.lst.$$$");
  EXPECT_TRUE(state.Json.Asked());
  EXPECT_TRUE(state.Json.ToStandardOutput());
  EXPECT_FALSE(state.Csv.Asked());
  EXPECT_TRUE(qb::ListsToStandardOutput(got.options));

  // Without long options nothing changes from the defaults.
  qb::RunState plain;
  // "/S3" is a DOS argument and leaves the long options untouched. The default temporary name is
  // VESTORN.$$$, with the extension replaced and not added to as above.
  qb::ApplyLongOptions(TakeLongOptions({"/S3"}).options, plain);
  EXPECT_EQ(plain.ListFile.directory, ".");
  EXPECT_EQ(plain.ListFile.name, "VESTORN.LST");
  EXPECT_EQ(plain.ListFile.temp_name, "VESTORN.$$$");
  EXPECT_FALSE(plain.Json.Asked() || plain.Csv.Asked());
  EXPECT_FALSE(plain.Scan.IgnoreCase);
}

}  // namespace
