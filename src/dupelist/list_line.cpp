#include "dupelist/list_line.h"

#include <cstring>

namespace qb {

namespace {

// CR, LF and Ctrl-Z as '?', in place.
void ShowLineBreaks(char* begin, char* end) {
  for (char* c = begin; c != end; ++c) {
    const bool breaks = (*c == '\r') | (*c == '\n') | (*c == '\x1A');
    *c = breaks ? '?' : *c;
  }
}

}  // namespace

std::string_view LineText::Of(const ListLine& line) {
  // A name that fills its field is left to PadLeft, which cuts it at 255.
  const std::string_view name = line.name;
  if (name.size() <= kNameWidth) {
    std::fill_n(text_, kNameWidth - name.size(), ' ');
    std::copy(name.begin(), name.end(), text_ + kNameWidth - name.size());
    size_ = kNameWidth;
  } else {
    const ShortString padded = PadLeft(name, kNameWidth);
    std::copy(padded.begin(), padded.end(), text_);
    size_ = padded.size();
  }
  ShowLineBreaks(text_, text_ + size_);
  AppendField(line.first_area);
  for (const std::uint32_t area : line.areas) AppendField(area);
  return {text_, size_};
}

void LineText::AppendField(std::uint32_t area) {
  // The whole of the field's buffer is copied, a constant size that compiles
  // to a few moves; the text's buffer has room for that past its end.
  // RecordMatches makes no line longer than the buffer; a line made by hand
  // that would be is cut rather than let run past it.
  if (size_ + sizeof(Field::text) > sizeof text_) return;
  const Field& field = FieldOf(area);
  std::memcpy(text_ + size_, field.text, sizeof field.text);
  size_ += field.size;
}

const LineText::Field& LineText::FieldOf(std::uint32_t area) {
  Field& field = fields_[area % fields_.size()];
  if (field.size == 0 || field.area != area) {
    const NumberDigits number(area);
    const std::string_view digits = number.View();
    const std::size_t pad = digits.size() < kAreaWidth ? kAreaWidth - digits.size() : 0;
    std::fill_n(field.text, pad, ' ');
    std::copy(digits.begin(), digits.end(), field.text + pad);
    field.area = area;
    field.size = static_cast<std::uint32_t>(pad + digits.size());
  }
  return field;
}

}  // namespace qb
