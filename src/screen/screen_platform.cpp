// STUB: replaced by the screen platform and its backends.
#include "screen/screen_platform.h"

#include <cstdio>

namespace qb {
namespace {
class Headless final : public ScreenBackend {
 public:
  bool Interactive() const override { return false; }
  void Present(const VirtualScreen&) override {}
  void ReadKeys(std::deque<int>&) override {}
  void ConsoleText(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
  void Beep() override {}
  void Restore(const VirtualScreen&) override {}
};
}  // namespace
ScreenPlatform::ScreenPlatform(std::unique_ptr<ScreenBackend> backend, std::uint8_t start_attribute)
    : screen_(start_attribute), backend_(std::move(backend)) {}
void ScreenPlatform::ConsoleWrite(std::string_view text) { screen_.ConsoleWrite(text); backend_->ConsoleText(text); }
bool ScreenPlatform::KeyWaiting() { return false; }
int ScreenPlatform::NextKey() { return 0; }
void ScreenPlatform::Tick() {}
void ScreenPlatform::Finish() { backend_->Restore(screen_); }
void ScreenPlatform::BreakAction() { throw 0; }
void ScreenPlatform::ActOnSignals() {}
std::unique_ptr<ScreenBackend> OpenConsoleBackend() { return MakeHeadlessBackend(); }
std::unique_ptr<ScreenBackend> MakeHeadlessBackend() { return std::make_unique<Headless>(); }
}  // namespace qb
