// The drive mappings taken from a DOSBox or DOSBox-X configuration: which
// lines of [autoexec] mount a directory, and where a relative or "~" path
// lies.
#include "run/dosbox_conf.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
