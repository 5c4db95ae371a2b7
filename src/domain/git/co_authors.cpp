/*
 * Adds or removes a trailer line in a commit message, and tells whether a message holds a given
 * line or a co-author. toggle_commit_trailer asks message_has_line which way to go, and its
 * removal loop compares with the same same_line, so whatever the check finds is also dropped.
 * Lines are split at LF, with one trailing CR cut off before each comparison.
 */
#include "domain/git/co_authors.h"

#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <algorithm>

namespace selvor::git {
namespace {

std::string_view trim_end(std::string_view text) {
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// A line of the message that stands for `line`: trimmed, ASCII letters in any case.
bool same_line(std::string_view text, std::string_view line) {
  return iequals_ascii(trim_unicode(text), line);
}

} // namespace

std::string toggle_commit_trailer(std::string_view message, std::string_view trailer) {
  if (message_has_line(message, trailer)) {
    std::string kept;
    bool first = true;
    for (std::size_t start = 0;;) {
      const auto end = message.find('\n', start);
      auto line = message.substr(start, end == std::string_view::npos ? end : end - start);
      if (line.ends_with('\r'))
        line.remove_suffix(1);
      if (!same_line(line, trailer)) {
        // `first`, not an empty `kept`, marks the start, so a message that opens with a blank line
        // keeps it.
        kept.append(first ? "" : "\n").append(line);
        first = false;
      }
      if (end == std::string_view::npos)
        break;
      start = end + 1;
    }
    // Also drops the blank line that set the removed trailer apart.
    return std::string(trim_end(kept));
  }
  const std::string_view body = trim_end(message);
  // The breaks leave the first line free for a subject.
  if (body.empty())
    return "\n\n" + std::string(trailer);
  const auto last_break = body.rfind('\n');
  const auto last = last_break == std::string_view::npos ? body : body.substr(last_break + 1);
  const bool under_trailer =
      last.starts_with("Co-authored-by:") || last.starts_with("Signed-off-by:");
  // "Fix" becomes "Fix", a blank line and the trailer; a second trailer then joins the first
  // without a gap.
  return std::string(body) + (under_trailer ? "\n" : "\n\n") + std::string(trailer);
}

namespace {

template <class Test> bool any_line(std::string_view message, Test test) {
  // `<=` lets an empty message, or the end after a final LF, count as one empty line.
  for (std::size_t start = 0; start <= message.size();) {
    const auto end = message.find('\n', start);
    auto line = message.substr(start, end == std::string_view::npos ? end : end - start);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    if (test(line))
      return true;
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return false;
}

} // namespace

bool message_has_line(std::string_view message, std::string_view line) {
  return any_line(message, [&](std::string_view l) { return same_line(l, line); });
}

bool message_has_co_author(std::string_view message) {
  return any_line(message, [](std::string_view l) { return l.starts_with("Co-authored-by:"); });
}

} // namespace selvor::git
