#include "domain/git/co_authors.h"

#include "domain/git/git_lines.h"
#include "domain/git/git_runner.h"
#include "domain/text/ascii.h"

#include <algorithm>
#include <set>

namespace selvor::git {
namespace {

std::string_view trim_end(std::string_view text) {
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

} // namespace

std::vector<CoAuthor> read_co_author_candidates(const std::string &root, std::size_t commits,
                                                std::size_t max_people) {
  max_people = std::max<std::size_t>(max_people, 1);
  std::string own;
  if (auto email = run_git_trimmed(root, {"config", "user.email"}))
    own = ascii_lower(*email);
  auto log = run_git(root, {"log", "-n", std::to_string(commits), "--pretty=format:%an%x1f%ae"});
  std::vector<CoAuthor> out;
  if (!log)
    return out;
  std::set<std::string> seen;
  for (auto line : output_lines(*log)) {
    const auto cut = line.find('\x1f');
    if (cut == std::string_view::npos)
      continue;
    CoAuthor person{std::string(line.substr(0, cut)), std::string(line.substr(cut + 1))};
    const std::string key = ascii_lower(person.email);
    if ((!own.empty() && key == own) || !seen.insert(key).second)
      continue;
    out.push_back(std::move(person));
    if (out.size() >= max_people)
      break;
  }
  return out;
}

std::string toggle_commit_trailer(std::string_view message, std::string_view trailer) {
  std::vector<std::string_view> lines;
  bool found = false;
  for (std::size_t start = 0;;) {
    const auto end = message.find('\n', start);
    const auto line = message.substr(start, end == std::string_view::npos ? end : end - start);
    if (line == trailer)
      found = true;
    else
      lines.push_back(line);
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  if (found) {
    std::string kept;
    for (std::size_t i = 0; i < lines.size(); ++i)
      kept.append(i ? "\n" : "").append(lines[i]);
    return std::string(trim_end(kept));
  }
  const std::string_view body = trim_end(message);
  if (body.empty())
    return "\n\n" + std::string(trailer);
  const auto last_break = body.rfind('\n');
  const auto last = last_break == std::string_view::npos ? body : body.substr(last_break + 1);
  const bool under_trailer =
      last.starts_with("Co-authored-by:") || last.starts_with("Signed-off-by:");
  return std::string(body) + (under_trailer ? "\n" : "\n\n") + std::string(trailer);
}

namespace {

template <class Test> bool any_line(std::string_view message, Test test) {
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
  return any_line(message, [&](std::string_view l) { return l == line; });
}

bool message_has_co_author(std::string_view message) {
  return any_line(message, [](std::string_view l) { return l.starts_with("Co-authored-by:"); });
}

} // namespace selvor::git
