// Terminal input bytes to DOS key codes. A lone ESC is the ESC key (27) once no
// byte has followed it for a short while; the CSI and SS3 sequences of the
// cursor, editing and function keys become 0 and then the DOS scan code;
// sequences it does not know are dropped whole; any other byte is its own code.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string_view>

namespace qb {

class KeyDecoder {
 public:
  using Milliseconds = std::chrono::milliseconds;
  // How long a lone ESC waits for the rest of a sequence.
  static constexpr Milliseconds kEscapeWait{40};

  // Decodes `bytes` read at time `now` (any steady time base) into `keys`.
  void Feed(std::string_view bytes, Milliseconds now, std::deque<int>& keys);
  // Settles a sequence that has waited longer than kEscapeWait at time `now`:
  // a lone ESC becomes 27, a cut-off sequence is dropped.
  void Expire(Milliseconds now, std::deque<int>& keys);
  bool Pending() const { return state_ != State::Ground; }
  // When the pending sequence began (its ESC was fed).
  Milliseconds PendingSince() const { return started_; }

 private:
  enum class State { Ground, Escape, Csi, LinuxFunction, Ss3 };

  void Take(unsigned char byte, std::deque<int>& keys);
  void FinishCsi(unsigned char final_byte, std::deque<int>& keys);

  State state_ = State::Ground;
  Milliseconds started_{0};
  // The numeric parameters of a CSI sequence; only the first matters.
  int first_parameter_ = -1;
  bool in_first_parameter_ = true;
  std::size_t length_ = 0;
};

}  // namespace qb
