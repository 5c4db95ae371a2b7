/*
 * Finds git's conflict blocks in a text and replaces one of them with the chosen side, in memory
 * or in a file. Parsing and resolving cut the text with the same lines_with_endings, so the line
 * indices of a block fit both, and kept lines are copied back with their own endings.
 * resolve_conflict_file reads the file afresh and returns blocks parsed from the new text, because
 * resolving one block shifts the indices of those after it.
 */
#include "domain/git/conflict_blocks.h"

#include "base/read_file.h"

#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "platform/atomic_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace selvor::git {
namespace {

// Lines after each LF, each keeping its ending; a last line without LF counts.
std::vector<std::string_view> lines_with_endings(std::string_view text) {
  // The views point into `text`, which must outlive them.
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lf = text.find('\n', at);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

std::string_view without_ending(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

// The label after a seven-character marker, or none when the line is not that marker.
std::optional<std::string_view> marker_label(std::string_view line, char c) {
  // After the seven characters only the end of the line or a space may follow, so a run of eight
  // is not a marker. A bare marker yields an empty label, which still differs from none.
  if (line.size() < 7 || line.substr(0, 7) != std::string(7, c))
    return std::nullopt;
  if (line.size() == 7)
    return std::string_view();
  if (line[7] != ' ')
    return std::nullopt;
  return line.substr(8);
}

std::vector<std::string> side_lines(const std::vector<std::string_view> &lines, std::size_t from,
                                    std::size_t to) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < to; ++i)
    out.emplace_back(without_ending(lines[i]));
  return out;
}

} // namespace

std::vector<ConflictBlock> parse_conflicts(std::string_view text) {
  const auto lines = lines_with_endings(text);
  std::vector<ConflictBlock> out;
  std::optional<ConflictBlock> open;
  // Plain sentinels: optionals here make g++ -O3 warn of reads it cannot prove set.
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t base = none;
  std::size_t separator = none;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = without_ending(lines[i]);
    if (const auto label = marker_label(line, '<')) {
      // An opening marker inside an unfinished block starts over here, and the unfinished one is
      // dropped.
      open = ConflictBlock{};
      open->ours_label = std::string(trim_ascii(*label, " \t"));
      open->start = i;
      base = none;
      separator = none;
      continue;
    }
    if (!open)
      continue;
    // Until the separator is found, closing markers are ignored. Afterwards a further "=======" is
    // plain content of their side.
    if (separator == none) {
      if (base == none && marker_label(line, '|')) {
        base = i;
      } else if (line == "=======") {
        separator = i;
      }
      continue;
    }
    if (const auto label = marker_label(line, '>')) {
      ConflictBlock b = std::move(*open);
      // Moving from the optional leaves it engaged, so without the reset the lines after this
      // block would still count as inside it.
      open.reset();
      b.theirs_label = std::string(trim_ascii(*label, " \t"));
      b.end = i;
      b.ours_start = b.start + 1;
      b.ours_end = base != none ? base : separator;
      b.theirs_start = separator + 1;
      b.theirs_end = i;
      b.ours_lines = side_lines(lines, b.ours_start, b.ours_end);
      b.theirs_lines = side_lines(lines, b.theirs_start, b.theirs_end);
      out.push_back(std::move(b));
    }
  }
  return out;
}

std::optional<std::string> resolve_conflict_text(std::string_view text, std::size_t index,
                                                 ConflictChoice choice) {
  const auto blocks = parse_conflicts(text);
  if (index >= blocks.size())
    return std::nullopt;
  const ConflictBlock &b = blocks[index];
  const auto lines = lines_with_endings(text);
  std::string out;
  const auto copy = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      out += lines[i];
  };
  copy(0, b.start);
  // Each test excludes only the opposite choice, so `both` passes the two of them and gets our
  // lines followed by theirs.
  if (choice != ConflictChoice::theirs)
    copy(b.ours_start, b.ours_end);
  if (choice == ConflictChoice::both && b.ours_end > b.ours_start &&
      !lines[b.ours_end - 1].ends_with('\n'))
    out += '\n';
  if (choice != ConflictChoice::ours)
    copy(b.theirs_start, b.theirs_end);
  // Skips the closing marker; the opening one, the base and the separator lie in none of the
  // copied ranges.
  copy(b.end + 1, lines.size());
  return out;
}

std::expected<std::vector<ConflictBlock>, Error> resolve_conflict_file(const std::string &folder,
                                                                       const std::string &path,
                                                                       std::size_t index,
                                                                       ConflictChoice choice) {
  const std::filesystem::path file = std::filesystem::path(folder) / path;
  auto read = read_whole_file(file);
  if (!read)
    return std::unexpected("Could not read " + path + ": " + read.error().message);
  const std::string bytes = std::move(*read);
  // Bytes that the lossy conversion would change are refused before anything is written.
  if (url::utf8_lossy(bytes) != bytes)
    return std::unexpected(path + " is not UTF-8 text; resolve it in an editor.");
  auto text = resolve_conflict_text(bytes, index, choice);
  if (!text)
    return std::unexpected(path + " changed on disk; that conflict is no longer there.");
  // Replaced in one step so that a failed write leaves the conflicted file as it was.
  if (auto written =
          platform::write_file_atomically(file, *text, platform::FileAccess::as_user_default);
      !written)
    return std::unexpected("Could not write " + path + ": " + written.error().message);
  return parse_conflicts(*text);
}

} // namespace selvor::git
