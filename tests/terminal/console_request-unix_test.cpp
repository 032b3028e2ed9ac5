// TERM and NO_COLOR come from the run's environment block, read as getenv
// reads the process's: the first entry of exactly that name.
#include "terminal/console_request.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "terminal/screen_backend.h"

namespace {

std::vector<const char*> Block(const std::vector<const char*>& entries) {
  std::vector<const char*> block = entries;
  block.push_back(nullptr);
  return block;
}

TEST(ConsoleRequest, TermDumbRunsHeadlessAndNoColorDropsTheColours) {
  const struct {
    std::vector<const char*> environment;
    bool headless, colour;
  } cases[] = {
      {{}, false, true},
      {{"TERM=xterm-256color", "PATH=/bin"}, false, true},
      {{"PATH=/bin", "TERM=dumb"}, true, true},
      {{"TERM=dumber"}, false, true},
      {{"TERM=DUMB"}, false, true},
      {{"TERMINAL=dumb", "term=dumb"}, false, true},
      {{"TERM=xterm", "TERM=dumb"}, false, true},  // the first entry counts
      {{"NO_COLOR=1"}, false, false},
      {{"NO_COLOR=0"}, false, false},  // any text at all
      {{"NO_COLOR="}, false, true},
      {{"NO_COLORS=1", "no_color=1"}, false, true},
      {{"TERM=dumb", "NO_COLOR=yes"}, true, false},
  };
  for (const auto& c : cases) {
    const std::vector<const char*> block = Block(c.environment);
    const qb::ConsoleRequest request = qb::ConsoleRequestOf(block.data());
    std::string shown;
    for (const char* entry : c.environment) shown += std::string(entry) + " ";
    EXPECT_EQ(request.headless, c.headless) << shown;
    EXPECT_EQ(request.colour, c.colour) << shown;
  }
  const qb::ConsoleRequest none = qb::ConsoleRequestOf(nullptr);
  EXPECT_FALSE(none.headless);
  EXPECT_TRUE(none.colour);
}

// The process's own environment says the opposite of the run's, and loses.
class ProcessEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TERM", "NO_COLOR"}) {
      const char* value = getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    const char* names[] = {"TERM", "NO_COLOR"};
    for (std::size_t k = 0; k < saved_.size(); ++k) {
      if (saved_[k])
        setenv(names[k], saved_[k]->c_str(), 1);
      else
        unsetenv(names[k]);
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(ProcessEnvironment, IsNotWhatTheConsoleReads) {
  setenv("TERM", "dumb", 1);
  setenv("NO_COLOR", "1", 1);
  const std::vector<const char*> block = Block({"TERM=xterm", "PATH=/bin"});
  const qb::ConsoleRequest request = qb::ConsoleRequestOf(block.data());
  EXPECT_FALSE(request.headless);
  EXPECT_TRUE(request.colour);

  // And the other way round, through the backend the run opens: a dumb
  // terminal in the run's environment is headless whatever the process has.
  setenv("TERM", "xterm", 1);
  unsetenv("NO_COLOR");
  const std::vector<const char*> dumb = Block({"TERM=dumb"});
  const std::unique_ptr<qb::ScreenBackend> backend = qb::OpenConsoleBackend(dumb.data());
  ASSERT_NE(backend, nullptr);
  EXPECT_FALSE(backend->Interactive());
}

}  // namespace
