// The key decoder on arbitrary terminal input with arbitrary timing. Input:
// chunks of a length byte, a delay byte (milliseconds since the previous
// chunk) and that many input bytes.
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "terminal/key_decoder.h"

namespace qb::fuzz {
namespace {

using Milliseconds = KeyDecoder::Milliseconds;

struct Chunk {
  Milliseconds at;
  std::string bytes;
};

std::string Shown(const std::deque<int>& keys) {
  std::string text;
  for (int key : keys) text += std::to_string(key) + " ";
  return text;
}

// Decodes the chunks, settling waiting sequences before each one as the
// terminal backend does; `bytewise` feeds each byte on its own.
std::deque<int> Decode(const std::vector<Chunk>& chunks, bool bytewise) {
  KeyDecoder decoder;
  std::deque<int> keys;
  for (const Chunk& chunk : chunks) {
    decoder.Expire(chunk.at, keys);
    if (bytewise) {
      for (char c : chunk.bytes) decoder.Feed(std::string_view(&c, 1), chunk.at, keys);
    } else {
      decoder.Feed(chunk.bytes, chunk.at, keys);
    }
  }
  const Milliseconds end = (chunks.empty() ? Milliseconds(0) : chunks.back().at) + Milliseconds(1000);
  decoder.Expire(end, keys);
  FUZZ_CHECK(!decoder.Pending(), "a sequence still waits a second after the last byte");
  return keys;
}

}  // namespace
}  // namespace qb::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qb::fuzz;
  if (size > 4096) return -1;
  std::vector<Chunk> chunks;
  std::string all;
  Milliseconds now(0);
  for (std::size_t at = 0; at + 2 <= size;) {
    const std::size_t length = data[at];
    now += Milliseconds(data[at + 1]);
    at += 2;
    const std::size_t taken = std::min(length, size - at);
    chunks.push_back({now, std::string(reinterpret_cast<const char*>(data + at), taken)});
    all += chunks.back().bytes;
    at += taken;
  }

  const std::deque<int> keys = Decode(chunks, false);
  FUZZ_CHECK(Decode(chunks, true) == keys, "byte by byte gives other keys than whole reads: " + Shown(keys));
  FUZZ_CHECK(keys.size() <= all.size(), "more keys than bytes: " + Shown(keys));
  std::size_t escapes_in = 0, escapes_out = 0;
  for (char c : all) escapes_in += c == '\x1b';
  for (int key : keys) {
    FUZZ_CHECK(key >= 0 && key <= 255, "key code " + std::to_string(key));
    escapes_out += key == 27;
  }
  FUZZ_CHECK(escapes_out <= escapes_in, "an ESC key without an ESC byte: " + Shown(keys));
  // Without ESC every byte is its own key.
  if (escapes_in == 0) {
    std::deque<int> bytes;
    for (unsigned char c : all) bytes.push_back(c);
    FUZZ_CHECK(keys == bytes, "plain bytes changed: " + Shown(keys));
  }
  return 0;
}
