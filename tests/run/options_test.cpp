/*
 * Table tests for the DOS switches and the steps that lead to them. The arguments are joined with
 * blanks into one command tail, split again into parameters, and parsed into ScanSettings. One
 * argument can therefore become two parameters: "/S 12" turns into "/S" and "12", and gives 0. The
 * later tests check splitting, joining and number conversion separately, which helps to trace a
 * failing switch row to its step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/options.h"
#include "run/run_state.h"

namespace {

// The arguments as the host hands them, through the same path as a run.
struct SwitchCase {
  std::vector<std::string> arguments;
  // Only the low 16 bits of the number are kept: 65548 is 65536 + 12 and gives 12, and -1 gives
  // 65535. A missing or malformed number gives 0, even after an earlier valid switch.
  std::uint16_t single_area;
  bool ignore_extensions;
};

std::string Describe(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "[" + argument + "]";
  return text;
}

TEST(ParseOptions, SwitchTable) {
  // 2 + 75 + 2 + 1 bytes. With the x kept this would fail like "/S12x" and give 0, so the expected
  // 12 proves the cut after 79 bytes.
  const std::string long_s = "/S" + std::string(75, '0') + "12" + "x";  // 80 bytes: the x is cut off
  const std::string long_zero = "/S" + std::string(77, '0') + "5";      // 80 bytes: the 5 is cut off
  const SwitchCase cases[] = {
      {{}, 0, false},
      {{"/NOEXT"}, 0, true},
      {{"/noext"}, 0, true},
      {{"/NoExt"}, 0, true},
      {{"/NOEXTX"}, 0, false},
      {{"NOEXT"}, 0, false},
      {{"-NOEXT"}, 0, false},
      {{"/NO EXT"}, 0, false},
      {{"/S12"}, 12, false},
      {{"/s12"}, 12, false},
      {{"/S+12"}, 12, false},
      {{"/S$C"}, 12, false},
      {{"/S$c"}, 12, false},
      {{"/S$1F"}, 31, false},
      {{"/S0"}, 0, false},
      {{"/S"}, 0, false},
      {{"/S12x"}, 0, false},
      {{"/Sx"}, 0, false},
      {{"/S$"}, 0, false},
      {{"/S-"}, 0, false},
      {{"/S+$"}, 0, false},
      {{"/S", "12"}, 0, false},
      {{"/S 12"}, 0, false},
      {{"/S-1"}, 65535, false},
      {{"/S65548"}, 12, false},
      {{"/S-$1"}, 65535, false},
      {{"/S2147483647"}, 65535, false},
      {{"/S2147483648"}, 0, false},
      {{"/S-2147483648"}, 0, false},
      {{"/S-2147483649"}, 0, false},
      {{"/S99999999999"}, 0, false},
      {{"/S$FFFFFFFF"}, 65535, false},
      {{"/S$0000000010005"}, 5, false},
      {{"/S$100000005"}, 0, false},
      {{"/S5", "/S7"}, 7, false},
      {{"/S5", "/Sx"}, 0, false},
      {{"/S5", "/NOEXT"}, 5, true},
      {{"/NOEXT", "/S5"}, 5, true},
      {{"/S5/NOEXT"}, 0, false},
      {{"/NOEXT/S5"}, 0, false},
      {{"/S5\t/NOEXT"}, 5, true},
      {{"\x01/S5\x1f/NOEXT\x7f"}, 5, false},
      {{"/S\xb5"}, 0, false},
      {{"//S5", "S5", "/X", ""}, 0, false},
      {{long_s}, 12, false},
      {{long_zero}, 0, false},
  };
  for (const SwitchCase& c : cases) {
    qb::ScanSettings state;
    // Both fields start with values other than the defaults, so the rows expecting 0 and false
    // show that ParseOptions resets them, even without arguments.
    state.SingleArea = 999;
    state.IgnoreExtensions = true;
    qb::ParseOptions(state, qb::SplitCommandTail(qb::JoinArguments(c.arguments)));
    EXPECT_EQ(state.SingleArea, c.single_area) << Describe(c.arguments);
    EXPECT_EQ(state.IgnoreExtensions, c.ignore_extensions) << Describe(c.arguments);
  }
}

TEST(CommandTail, SplitsAtEveryByteUpToBlankAndKeepsHighBytes) {
  EXPECT_EQ(qb::SplitCommandTail("  /S5 \t\r\n\"A B\"\x80\xff  "),
            (std::vector<std::string>{"/S5", "\"A", "B\"\x80\xff"}));
  // The explicit length is needed: built from the plain literal, the string would end at the NUL.
  EXPECT_EQ(qb::SplitCommandTail(std::string("A\0B", 3)), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(qb::SplitCommandTail(" \t ").empty());
  // 0x20 and every byte below it part parameters; 0x21 and above belong to them.
  EXPECT_EQ(qb::SplitCommandTail(std::string("\0\x1f\x20Y\x21 \xff X\r\n\0", 13)),
            (std::vector<std::string>{"Y\x21", "\xff", "X"}));
  // The empty argument still gets its separator, hence two blanks.
  EXPECT_EQ(qb::JoinArguments({"/S5", "", "/NOEXT"}), "/S5  /NOEXT");
  const std::string long_argument(200, 'a');
  EXPECT_EQ(qb::JoinArguments({long_argument, "b"}), long_argument + " b");
}

TEST(ConvertNumber, SignDecimalAndHexadecimal) {
  const struct {
    const char* text;
    // No value means the text was refused. Hexadecimal may fill all 32 bits and wraps, so
    // "$80000000" is the lowest number and "-$FFFFFFFF" is -(-1) = 1, while decimal 2147483648 is
    // out of range.
    std::optional<std::int32_t> expected;
  } cases[] = {
      {"12", 12},
      {"  12", 12},
      {"-12", -12},
      {"+0", 0},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", -2147483647 - 1},
      {"-$80000000", -2147483647 - 1},
      {"-$FFFFFFFF", 1},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"$123456789", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"$G", std::nullopt},
      {"1 ", std::nullopt},
      {"+-1", std::nullopt},
      {"$-1", std::nullopt},
      {"0x1F", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(qb::ConvertNumber(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
