// The drive mappings taken from a DOSBox or DOSBox-X configuration: which
// lines of [autoexec] mount a directory, and where a relative or "~" path
// lies.
#include "run/dosbox_conf.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/native_path.h"
#include "radata/host_path.h"

namespace {

TEST(DosboxConf, TakesTheDirectoryMountsOfAutoexec) {
  const struct {
    const char* text;
    const char* c;
    const char* d;
  } cases[] = {
      {"[autoexec]\nmount c /srv/dos/c\n", "/srv/dos/c", ""},
      {"[AUTOEXEC]\r\n  MOUNT C \"/srv/dos/my c\"\r\n", "/srv/dos/my c", ""},
      {"[autoexec]\n@mount d ~/dos/d -t dir\n", "", "/home/sysop/dos/d"},
      {"[autoexec]\nmount ~ /x\nmount d ~\n", "", "/home/sysop"},
      // Options before the drive, between drive and path, with and without values.
      {"[autoexec]\nmount -t dir -label BBS c /srv/c\nmount d -freesize 1024 /srv/d -nocachedir\n", "/srv/c",
       "/srv/d"},
      {"[autoexec]\nmount c: /srv/c\n", "/srv/c", ""},
      // Relative to the file's own directory.
      {"[autoexec]\nmount c dos/c\nmount d ../d\n", "/etc/qb/dos/c", "/etc/qb/../d"},
      // Lines that mount no directory to read, and a second mount of a drive, are passed over.
      {"[autoexec]\nimgmount c /srv/hd.img\nmount -u c\nmount c /srv/c\nmount c /srv/other\n", "/srv/c", ""},
      {"[autoexec]\nmount d /srv/cd/disc.iso -t cdrom\nmount c /srv/base\n", "/srv/base", ""},
      {"[autoexec]\nmount d /media/cdrom -t cdrom\n", "", "/media/cdrom"},
      {"[autoexec]\nmount c /srv/changes -t overlay\n", "", ""},
      {"[autoexec]\nmount cc /srv/c\nmount 1 /srv/1\nmount c\nmounted c /srv/c\nrem mount c /srv/c\n", "",
       ""},
      // Only [autoexec] counts; another section after it ends it.
      {"[sdl]\nmount c /srv/wrong\n[autoexec]\nmount d /srv/d\n[dosbox]\nmount c /srv/wrong\n", "", "/srv/d"},
      {"mount c /srv/c\n", "", ""},
      {"[autoexec]\nmount c /srv/c", "/srv/c", ""},  // no line end at the end of the file
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const qb::DriveTable drives = qb::DosboxMounts(c.text, "/etc/qb/", "/home/sysop");
    EXPECT_EQ(*drives.Slot('c'), c.c);
    EXPECT_EQ(*drives.Slot('D'), c.d);
    for (char letter = 'e'; letter <= 'z'; ++letter) EXPECT_EQ(*drives.Slot(letter), "") << letter;
  }
}

TEST(DosboxConf, HomeAndDirectoryMayBeUnknown) {
  const qb::DriveTable drives = qb::DosboxMounts("[autoexec]\nmount c ~/c\nmount d dos/d\n", "", "");
  EXPECT_EQ(*drives.Slot('c'), "");       // no home: nothing to map to
  EXPECT_EQ(*drives.Slot('d'), "dos/d");  // a file in the current directory
}

// On Windows the mount lines give Windows paths, drive and UNC paths being
// absolute, a relative one lying below the file's folder; on Linux those are
// relative names like any other.
TEST(DosboxConf, MountsTheSystemsOwnPaths) {
  const char* text =
      "[autoexec]\r\nmount c D:\\DOSBox\\C\r\nmount d \"\\\\server\\dos d\" -t dir\r\nmount e dos\\e\r\n"
      "mount f ~\\f\r\nmount g d:\\discs\\disc.ISO -t iso\r\n";
  const qb::DriveTable drives = qb::DosboxMounts(text, "C:\\emu\\", "C:\\Users\\sysop");
  if (qb::kDosPathsAreNative) {
    EXPECT_EQ(*drives.Slot('c'), "D:\\DOSBox\\C");
    EXPECT_EQ(*drives.Slot('d'), "\\\\server\\dos d");
    EXPECT_EQ(*drives.Slot('e'), "C:\\emu\\dos\\e");
    EXPECT_EQ(*drives.Slot('f'), "C:\\Users\\sysop\\f");
    EXPECT_EQ(*drives.Slot('g'), "");
  } else {
    EXPECT_EQ(*drives.Slot('c'), "C:\\emu\\/D:\\DOSBox\\C");
    EXPECT_EQ(*drives.Slot('f'), "C:\\emu\\/~\\f");
  }
}

// The hint at a drive that nothing maps offers what was not tried: a given
// --dosbox-conf file is named with the line it lacks, in the drive's letter
// case as a mount line has it; a file name's control bytes are shown as
// escapes.
TEST(DosboxConf, HintNamesTheFileThatMountsNoSuchDrive) {
  const struct {
    char drive;
    const char* conf_file;
    const char* hint;
  } cases[] = {
      {'C', "", "drive C: is not mapped; use --drive=C=DIR, --dosbox-conf=FILE or QUELLBRAND_DRIVE_C"},
      {'d', "", "drive D: is not mapped; use --drive=D=DIR, --dosbox-conf=FILE or QUELLBRAND_DRIVE_D"},
      {'C', "/srv/dos/dosbox.conf",
       "drive C: is not mapped: /srv/dos/dosbox.conf mounts no C:; add 'mount c DIR' to its [autoexec] "
       "section, "
       "or use --drive=C=DIR or QUELLBRAND_DRIVE_C"},
      {'e', "dos\x1B.conf",
       "drive E: is not mapped: dos\\x1B.conf mounts no E:; add 'mount e DIR' to its [autoexec] section, or "
       "use "
       "--drive=E=DIR or QUELLBRAND_DRIVE_E"},
  };
  for (const auto& c : cases) {
    qb::DriveTable drives;
    drives.ConfFile = c.conf_file;
    EXPECT_EQ(qb::UnmappedDriveHint(c.drive, drives), c.hint) << c.conf_file;
  }
}

}  // namespace
