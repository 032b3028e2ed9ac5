// What the long options set, in one comparable text (" help list=x skip=3"),
// for the option tests and the option fuzzer alike.
#pragma once

#include <cstdint>
#include <string>

#include "run/long_options.h"

namespace qb::testing {

inline std::string OptionsSummary(const LongOptions& o) {
  std::string text;
  if (o.help) text += " help";
  if (o.version) text += " version";
  if (o.no_screen) text += " no-screen";
  if (o.ignore_case) text += " ignore-case";
  if (o.list) text += " list=" + *o.list;
  if (o.json) text += " json=" + *o.json;
  if (o.csv) text += " csv=" + *o.csv;
  for (const std::string& e : o.excludes) text += " exclude=" + e;
  for (const std::string& e : o.exclude_files) text += " exclude-from=" + e;
  for (std::uint32_t a : o.skip_areas) text += " skip=" + std::to_string(a);
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (!o.drives.Slot(letter)->empty())
      text += std::string(" drive=") + letter + "=" + *o.drives.Slot(letter);
  if (o.dosbox_conf) text += " dosbox-conf=" + *o.dosbox_conf;
  if (o.summary) text += " summary";
  if (o.since) text += " since=" + *o.since;
  return text;
}

}  // namespace qb::testing
