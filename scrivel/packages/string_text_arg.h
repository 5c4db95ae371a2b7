#pragma once

#include "scrivel/tokenizer/string_literal.h"
#include "scrivel/types/dynamic.h"

#include <string>
#include <string_view>

namespace scrivel {

// A text argument that may be a string or a character (which stands for its UTF-8 text).
class TextArg {
public:
  explicit TextArg(const Dynamic &v) {
    if (v.is(Kind::character)) {
      append_utf8(own_, v.as_char());
      view_ = own_;
    } else {
      view_ = v.as_string().view();
    }
  }
  std::string_view view() const noexcept { return view_; }

private:
  std::string own_;
  std::string_view view_;
};

// Every occurrence of what (found from the front, not overlapping) replaced by with; an empty
// what matches at every character boundary, both ends included.
std::string replace_all(std::string_view text, std::string_view what, std::string_view with);

} // namespace scrivel
