/*
 * Reads the JSON list of an earlier run as a stream of parser events and settles which names, if
 * any, this run is compared with. ReadEarlierList drives ListReader, whose callbacks follow the
 * nesting depth and the last key, put names straight into the caller's EarlierDocument and stop
 * the parse at the first misplaced value. The document may therefore be partly filled when a
 * reason comes back, so the reason has to be looked at before CompareWith. CompareWith picks the
 * names or a line saying why there are none, and NoComparisonLine later adds the state of this
 * run.
 */
#include "run/earlier_list.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>

#include "dupelist/earlier_names.h"
#include "text/program_texts.h"
#include "text/visible_text.h"

namespace qb {

namespace {

using Json = nlohmann::json;

// Follows the document's nesting and keeps what sits at a few places: the
// top object's "program" and "complete", whether its "skipped" holds
// anything, the texts of its "baseline", the objects of its "duplicates"
// array and their "name". Everything else is passed over without being
// stored.
class ListReader : public nlohmann::json_sax<Json> {
 public:
  explicit ListReader(EarlierDocument& earlier) : earlier_(earlier) {}

  bool null() override { return Value(false); }
  bool boolean(bool value) override {
    // depth_ counts the open objects and arrays, so 1 means directly inside the top one; a
    // "complete" deeper down is ignored.
    if (depth_ == 1 && key_ == "complete") earlier_.complete = value;
    return Value(false);
  }
  bool number_integer(number_integer_t) override { return Value(false); }
  bool number_unsigned(number_unsigned_t) override { return Value(false); }
  bool number_float(number_float_t, const string_t&) override { return Value(false); }
  bool binary(binary_t&) override { return Value(false); }
  bool string(string_t& value) override {
    if (depth_ == 1 && key_ == "program") program_ = value;
    if (InDuplicate() && key_ == "name") {
      // nlohmann lets a handler move from the text it passes; Value below is told only that it was
      // a text.
      earlier_.listed.Add(std::move(value));
      named_ = true;
    } else if (depth_ == 2 && in_baseline_) {
      earlier_.baseline.Add(std::move(value));
    }
    return Value(true);
  }
  bool start_object(std::size_t) override {
    if (depth_ == 0) top_is_object_ = true;
    if (depth_ == 2 && in_skipped_) earlier_.skipped = true;
    // The tests come before Open, so depth_ is still that of the container this object sits in: a
    // duplicate arrives at depth 2 and its members are at depth 3.
    if (depth_ == 2 && in_baseline_) return Fail("a \"baseline\" name is not a text");
    if (depth_ == 2 && in_duplicates_) named_ = false;
    if (depth_ == 1 && key_ == "duplicates") return Fail("\"duplicates\" is not an array");
    if (depth_ == 1 && key_ == "baseline") return Fail("\"baseline\" is not an array");
    Open();
    return true;
  }
  bool end_object() override {
    Close();
    // After Close, depth 2 means that the object just ended was itself an element of "duplicates".
    // A "name" holding an object or array is caught here too, as only a text sets named_.
    if (depth_ == 2 && in_duplicates_ && !named_) return Fail("a duplicate has no \"name\"");
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 1 && key_ == "duplicates") {
      in_duplicates_ = true;
      duplicates_seen_ = true;
    } else if (depth_ == 1 && key_ == "baseline") {
      in_baseline_ = true;
      earlier_.has_baseline = true;
    } else if (depth_ == 1 && key_ == "skipped") {
      in_skipped_ = true;
    } else if (depth_ == 2 && in_duplicates_) {
      return Fail("a duplicate is not an object");
    } else if (depth_ == 2 && in_skipped_) {
      // An element of whatever kind marks the list as skipped; an empty "skipped" array leaves the
      // flag false.
      earlier_.skipped = true;
    } else if (depth_ == 2 && in_baseline_) {
      return Fail("a \"baseline\" name is not a text");
    }
    Open();
    return true;
  }
  bool end_array() override {
    Close();
    // Back at depth 1, an array held directly by the top object has ended. Only one such array can
    // be open at a time, so clearing the three flags together is right.
    if (depth_ == 1) in_duplicates_ = in_baseline_ = in_skipped_ = false;
    return true;
  }
  bool key(string_t& value) override {
    // Deeper keys need no copy: the tests on key_ ask for depth 1 or 3 as well.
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
    // A reason found during the parse comes first, so a misplaced value is reported even when
    // "program" is missing too.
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
    if (depth_ == 1 && key_ == "baseline") return Fail("\"baseline\" is not an array");
    if (depth_ == 2 && in_baseline_ && !is_string) return Fail("a \"baseline\" name is not a text");
    if (depth_ == 2 && in_skipped_) earlier_.skipped = true;
    return true;
  }
  void Open() {
    ++depth_;
    // A new container starts without a key, so the key it was stored under does not carry over to
    // what it holds.
    if (depth_ <= 3) key_.clear();
  }
  void Close() { --depth_; }
  bool Fail(std::string why) {
    // Keeps the first reason; the false returned makes the parser stop.
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  EarlierDocument& earlier_;
  std::size_t depth_ = 0;
  std::string key_;  // the last key seen at depth 3 or less
  std::string program_;
  std::string error_;
  bool top_is_object_ = false;
  bool in_duplicates_ = false;
  bool in_baseline_ = false;
  bool in_skipped_ = false;
  bool duplicates_seen_ = false;
  bool named_ = false;
};

}  // namespace

std::string ReadEarlierList(std::string_view document, EarlierDocument& earlier) {
  ListReader reader(earlier);
  // The result can be dropped: a refused document has left its reason in the reader, and Verdict
  // gives it.
  Json::sax_parse(document.begin(), document.end(), &reader);
  return reader.Verdict();
}

namespace {

std::string NoComparison(std::string_view path, std::string_view why) {
  std::string line(kProgramName);
  line += ": no comparison with '";
  line += VisibleText(path);
  line += "': ";
  line += why;
  line += '\n';
  return line;
}

}  // namespace

// A finished list with a skipped area falls back to its baseline, and without one gives the line
// about unread areas. An empty baseline still counts: `names` is then set but holds nothing, and
// the run is compared. The chosen names are moved out, so `earlier` is spent afterwards.
SinceList CompareWith(std::string path, EarlierDocument&& earlier) {
  SinceList since{std::move(path), nullptr, {}};
  // A list cut short, or one that lacks an area, would make names that are
  // still on the board look gone (and the next night new).
  if (earlier.complete && !earlier.skipped)
    since.names = std::make_shared<const EarlierNames>(std::move(earlier.listed));
  else if (earlier.has_baseline)
    since.names = std::make_shared<const EarlierNames>(std::move(earlier.baseline));
  else
    since.nothing = NoComparison(
        since.path, earlier.complete ? "its run could not read every area" : "its run did not finish");
  return since;
}

SinceList FirstNight(std::string path) {
  SinceList since{std::move(path), nullptr, {}};
  // `names` stays null, which is what NoComparisonLine tests before it returns this line.
  since.nothing = NoComparison(since.path, "there is none yet, the first night");
  return since;
}

std::string NoComparisonLine(const SinceList& since, bool finished, bool read_every_area) {
  if (since.path.empty()) return {};
  // Missing earlier names outrank the state of this run, and an unfinished run outranks unread
  // areas, so one reason is given even when several hold.
  if (!since.names) return since.nothing;
  if (!finished) return NoComparison(since.path, "this run did not finish");
  if (!read_every_area) return NoComparison(since.path, "this run could not read every area");
  return {};
}

}  // namespace qb
