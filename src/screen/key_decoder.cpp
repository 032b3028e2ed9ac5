#include "screen/key_decoder.h"

namespace qb {
namespace {

constexpr int kEscape = 27;
// A sequence longer than this is noise, not a key: it is read to its end and dropped.
constexpr std::size_t kMaxSequence = 32;

// Scan codes of the keys that terminals send as sequences.
constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
constexpr int kHome = 71, kEnd = 79, kInsert = 82, kDelete = 83, kPageUp = 73, kPageDown = 81;
constexpr int kF1 = 59, kF11 = 133, kF12 = 134;

void Extended(int scan_code, std::deque<int>& keys) {
  keys.push_back(0);
  keys.push_back(scan_code);
}

// The final letter shared by CSI and SS3: cursor keys, Home, End, F1 to F4.
int LetterKey(unsigned char final_byte) {
  switch (final_byte) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF1 + 1;
    case 'R': return kF1 + 2;
    case 'S': return kF1 + 3;
    default: return 0;
  }
}

// CSI number ~ keys, as xterm, VT220 and rxvt send them.
int TildeKey(int number) {
  switch (number) {
    case 1: case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4: case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 11: case 12: case 13: case 14: case 15: return kF1 + (number - 11);
    case 17: case 18: case 19: case 20: case 21: return kF1 + 5 + (number - 17);
    case 23: return kF11;
    case 24: return kF12;
    default: return 0;
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Milliseconds now, std::deque<int>& keys) {
  for (char c : bytes) {
    if (state_ == State::Ground) started_ = now;
    Take(static_cast<unsigned char>(c), keys);
  }
}

void KeyDecoder::Expire(Milliseconds now, std::deque<int>& keys) {
  if (state_ == State::Ground || now - started_ < kEscapeWait) return;
  if (state_ == State::Escape) keys.push_back(kEscape);
  state_ = State::Ground;
}

void KeyDecoder::Take(unsigned char byte, std::deque<int>& keys) {
  switch (state_) {
    case State::Ground:
      if (byte == kEscape) {
        state_ = State::Escape;
      } else {
        keys.push_back(byte);
      }
      return;

    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
        first_parameter_ = -1;
        in_first_parameter_ = true;
        length_ = 0;
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else {
        // ESC and then a key (Alt+key, or ESC typed twice): both count.
        keys.push_back(kEscape);
        state_ = State::Ground;
        Take(byte, keys);
      }
      return;

    case State::Csi:
      if (byte == '[' && length_ == 0) {
        state_ = State::LinuxFunction;  // the Linux console's F1 to F5: ESC [ [ A to E
      } else if (byte >= '0' && byte <= '9') {
        if (in_first_parameter_) {
          first_parameter_ = (first_parameter_ < 0 ? 0 : first_parameter_ * 10) + (byte - '0');
          if (first_parameter_ > 9999) first_parameter_ = 9999;
        }
      } else if (byte >= 0x20 && byte <= 0x3F) {
        in_first_parameter_ = false;  // ';', intermediates, private markers
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Ground;
        if (length_ <= kMaxSequence) FinishCsi(byte, keys);
        return;
      } else {
        // A control byte cuts the sequence off: drop it, keep the byte.
        state_ = State::Ground;
        Take(byte, keys);
        return;
      }
      ++length_;
      return;

    case State::LinuxFunction:
      state_ = State::Ground;
      if (byte >= 'A' && byte <= 'E') Extended(kF1 + (byte - 'A'), keys);
      return;

    case State::Ss3:
      state_ = State::Ground;
      if (int scan = LetterKey(byte); scan != 0) Extended(scan, keys);
      return;
  }
}

void KeyDecoder::FinishCsi(unsigned char final_byte, std::deque<int>& keys) {
  int scan = final_byte == '~' ? TildeKey(first_parameter_) : LetterKey(final_byte);
  if (scan != 0) Extended(scan, keys);
}

}  // namespace qb
