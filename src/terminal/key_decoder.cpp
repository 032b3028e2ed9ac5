#include "terminal/key_decoder.h"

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

struct SequenceKey {
  int code;  // the final letter, or the number before '~'
  int scan;
};

// The final letters shared by CSI and SS3: cursor keys, Home, End, F1 to F4.
constexpr SequenceKey kLetterKeys[] = {{'A', kUp},     {'B', kDown},  {'C', kRight}, {'D', kLeft},
                                       {'H', kHome},   {'F', kEnd},   {'P', kF1},    {'Q', kF1 + 1},
                                       {'R', kF1 + 2}, {'S', kF1 + 3}};

// CSI number ~, as xterm, VT220 and rxvt send them.
constexpr SequenceKey kTildeKeys[] = {
    {1, kHome},     {7, kHome},    {2, kInsert},  {3, kDelete},  {4, kEnd},     {8, kEnd},     {5, kPageUp},
    {6, kPageDown}, {11, kF1},     {12, kF1 + 1}, {13, kF1 + 2}, {14, kF1 + 3}, {15, kF1 + 4}, {17, kF1 + 5},
    {18, kF1 + 6},  {19, kF1 + 7}, {20, kF1 + 8}, {21, kF1 + 9}, {23, kF11},    {24, kF12},
};

template <std::size_t N>
int Lookup(const SequenceKey (&table)[N], int code) {
  for (const SequenceKey& key : table) {
    if (key.code == code) return key.scan;
  }
  return 0;
}

int LetterKey(unsigned char final_byte) {
  return Lookup(kLetterKeys, final_byte);
}
int TildeKey(int number) {
  return Lookup(kTildeKeys, number);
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
