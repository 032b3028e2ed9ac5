#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using Ms = qb::KeyDecoder::Milliseconds;

std::vector<int> Decode(std::string_view bytes) {
  qb::KeyDecoder decoder;
  std::deque<int> keys;
  decoder.Feed(bytes, Ms(1000), keys);
  decoder.Expire(Ms(2000), keys);
  return {keys.begin(), keys.end()};
}

TEST(KeyDecoder, SequencesBecomeZeroAndTheScanCode) {
  const struct {
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"\x1b[A", {0, 72}},   {"\x1b[B", {0, 80}},    {"\x1b[D", {0, 75}},    {"\x1b[C", {0, 77}},
      {"\x1bOA", {0, 72}},   {"\x1b[1;5D", {0, 75}}, {"\x1b[H", {0, 71}},    {"\x1b[F", {0, 79}},
      {"\x1bOH", {0, 71}},   {"\x1b[1~", {0, 71}},   {"\x1b[4~", {0, 79}},   {"\x1b[2~", {0, 82}},
      {"\x1b[3~", {0, 83}},  {"\x1b[5~", {0, 73}},   {"\x1b[6~", {0, 81}},   {"\x1bOP", {0, 59}},
      {"\x1bOS", {0, 62}},   {"\x1b[11~", {0, 59}},  {"\x1b[15~", {0, 63}},  {"\x1b[17~", {0, 64}},
      {"\x1b[21~", {0, 68}}, {"\x1b[23~", {0, 133}}, {"\x1b[24~", {0, 134}}, {"\x1b[[A", {0, 59}},
      {"\x1b[[E", {0, 63}},  {"\x1b[1;2P", {0, 59}}, {"\x1b[3;5~", {0, 83}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.bytes.substr(1);
}

TEST(KeyDecoder, PlainBytesUnknownSequencesAndEscape) {
  const struct {
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"aZ\r\x03\x7f", {'a', 'Z', 13, 3, 127}},
      {"\xE9", {0xE9}},
      {"\x1b[200~x", {'x'}},        // unknown CSI: dropped whole
      {"\x1b[?1;2cq", {'q'}},       // a terminal's reply
      {"\x1bOzq", {'q'}},           // unknown SS3
      {"\x1b[Zq", {'q'}},           // shift-tab is not a DOS key here
      {"\x1b", {27}},               // lone ESC, once the wait is over
      {"\x1bx", {27, 'x'}},         // Alt+x
      {"\x1b\x1b[A", {27, 0, 72}},  // ESC and then Up
      {"\x1b[1\x03", {3}},          // a control byte cuts a sequence off
      {"a\x1b[Ab", {'a', 0, 72, 'b'}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.bytes;
}

TEST(KeyDecoder, LoneEscapeWaitsForAFollowingByte) {
  qb::KeyDecoder decoder;
  std::deque<int> keys;
  decoder.Feed("\x1b", Ms(100), keys);
  decoder.Expire(Ms(110), keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Pending());
  // The rest of the sequence arrives in a later read.
  decoder.Feed("[B", Ms(115), keys);
  EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), (std::vector<int>{0, 80}));

  keys.clear();
  decoder.Feed("\x1b", Ms(200), keys);
  decoder.Expire(Ms(200) + qb::KeyDecoder::kEscapeWait, keys);
  EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), (std::vector<int>{27}));
  EXPECT_FALSE(decoder.Pending());

  // A sequence cut off for good is dropped, and what follows is read afresh.
  keys.clear();
  decoder.Feed("\x1b[1", Ms(300), keys);
  decoder.Expire(Ms(400), keys);
  decoder.Feed("k", Ms(401), keys);
  EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), (std::vector<int>{'k'}));
}

TEST(KeyDecoder, OverlongSequenceIsDropped) {
  EXPECT_EQ(Decode("\x1b[" + std::string(100, '1') + "~z"), (std::vector<int>{'z'}));
}

}  // namespace
