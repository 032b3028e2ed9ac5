/*
 * Parses the JSON text as a stream of events and hands each duplicate's name to the caller's
 * EarlierNames as it passes, without building a document tree. ListReader places an event by the
 * nesting depth and the last key seen near the top, and stops the parse at the first thing that
 * does not fit. After the parse, its Verdict combines that reason with checks that need the whole
 * document, such as a missing "duplicates" array.
 */
#include "run/earlier_list.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "dupelist/earlier_names.h"
#include "text/program_texts.h"

namespace qb {

namespace {

using Json = nlohmann::json;

// Follows the document's nesting and keeps what sits at three places: the
// top object's "program", the objects of its "duplicates" array, and their
// "name". Everything else is passed over without being stored.
class ListReader : public nlohmann::json_sax<Json> {
 public:
  explicit ListReader(EarlierNames& names) : names_(names) {}

  bool null() override { return Value(false); }
  bool boolean(bool) override { return Value(false); }
  bool number_integer(number_integer_t) override { return Value(false); }
  bool number_unsigned(number_unsigned_t) override { return Value(false); }
  bool number_float(number_float_t, const string_t&) override { return Value(false); }
  bool binary(binary_t&) override { return Value(false); }
  // The parser hands over a text it no longer needs, so a name can be moved out. Value afterwards
  // looks only at the kind of value, never at the moved text.
  bool string(string_t& value) override {
    if (depth_ == 1 && key_ == "program") program_ = value;
    if (InDuplicate() && key_ == "name") {
      names_.Add(std::move(value));
      named_ = true;
    }
    return Value(true);
  }
  bool start_object(std::size_t) override {
    if (depth_ == 0) top_is_object_ = true;
    // Each duplicate starts unnamed; end_object refuses it if no "name" turned up before its
    // closing brace.
    if (depth_ == 2 && in_duplicates_) named_ = false;
    if (depth_ == 1 && key_ == "duplicates") return Fail("\"duplicates\" is not an array");
    Open();
    return true;
  }
  bool end_object() override {
    Close();
    // Close has already run, so depth 2 here means that the object just ended was itself a
    // duplicate, not something nested in one.
    if (depth_ == 2 && in_duplicates_ && !named_) return Fail("a duplicate has no \"name\"");
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 1 && key_ == "duplicates") {
      in_duplicates_ = true;
      duplicates_seen_ = true;
    } else if (depth_ == 2 && in_duplicates_) {
      return Fail("a duplicate is not an object");
    }
    Open();
    return true;
  }
  bool end_array() override {
    Close();
    if (depth_ == 1) in_duplicates_ = false;
    return true;
  }
  bool key(string_t& value) override {
    // Deeper keys are ignored, so a "name" inside a list held by a duplicate neither counts as the
    // duplicate's name nor replaces the key that list belongs to.
    if (depth_ <= 3) key_ = value;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    // nlohmann's message without its "[json.exception.parse_error.101] " tag.
    const std::string what = error.what();
    const std::size_t tag_end = what.find("] ");
    return Fail(tag_end == std::string::npos ? what : what.substr(tag_end + 2));
  }

  // The reason the document is not a list, or an empty text.
  std::string Verdict() const {
    // A recorded error goes first, because a parse stopped early may not have reached "program" or
    // "duplicates" yet. A "program" that is not a text leaves program_ empty and is reported as
    // missing.
    if (!error_.empty()) return error_;
    if (!top_is_object_) return "not a JSON object";
    if (program_ != kProgramName) return "no \"program\":\"" + std::string(kProgramName) + "\"";
    if (!duplicates_seen_) return "no \"duplicates\" array";
    return {};
  }

 private:
  bool InDuplicate() const { return depth_ == 3 && in_duplicates_; }
  bool Value(bool is_string) {
    if (depth_ == 0) top_is_object_ = false;
    if (depth_ == 1 && key_ == "duplicates") return Fail("\"duplicates\" is not an array");
    if (depth_ == 2 && in_duplicates_) return Fail("a duplicate is not an object");
    if (InDuplicate() && key_ == "name" && !is_string) return Fail("a duplicate's \"name\" is not a text");
    return true;
  }
  void Open() {
    ++depth_;
    // A key of the enclosing object must not be taken for one of the level just entered.
    if (depth_ <= 3) key_.clear();
  }
  void Close() { --depth_; }
  bool Fail(std::string why) {
    // The first reason stands. Returning false makes the parser stop.
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  EarlierNames& names_;
  // 0 outside the top value, 1 in the top object, 2 in its "duplicates" array, 3 in one duplicate.
  std::size_t depth_ = 0;
  std::string key_;  // the last key seen at depth 3 or less
  std::string program_;
  std::string error_;
  bool top_is_object_ = false;
  bool in_duplicates_ = false;
  bool duplicates_seen_ = false;
  bool named_ = false;
};

}  // namespace

// The result of sax_parse can be ignored, since each handler that stops the parse leaves its
// reason for Verdict. On an error `names` may already hold the names read before it, so the caller
// should discard it.
std::string ReadEarlierList(std::string_view document, EarlierNames& names) {
  ListReader reader(names);
  Json::sax_parse(document.begin(), document.end(), &reader);
  return reader.Verdict();
}

}  // namespace qb
