#pragma once

#include "scrivel/tokenizer/lexer.h"

namespace scrivel {

struct ScanResult {
  bool ok = true;
  std::string text;
  bool stopped_at_interpolation = false;
  Position first_position;
  LexError error;
  Position error_pos;
};

// The body of a quoted literal, after its opening delimiter (pos is that delimiter).
ScanResult scan_quoted_text(LexerInput &input, LexerState &state, Position &pos,
                            char32_t terminator, bool keep_line_breaks, bool line_continuation,
                            bool interpolation);
// hashes = 0 starts a raw string after its first "#"; more continues one closed by that many.
ScanResult scan_raw_string(LexerInput &input, LexerState &state, Position &pos, std::size_t hashes);

void append_utf8(std::string &out, char32_t c);

} // namespace scrivel
