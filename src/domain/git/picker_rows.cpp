/*
 * Builds the rows of a branch and stash picker from a typed query. The query is split at white
 * space, each word is matched as a scattered sequence of characters, and the word scores add up to
 * a row's score. Rows are ordered by stable sorts, so equal scores keep the order they came in.
 * For branches, a row offering to create a branch or add a remote may follow; picker_list_items
 * then sets headers between local and remote rows, and the key functions name a row by its
 * content, not its place.
 */
#include "domain/git/picker_rows.h"

#include "domain/git/branch_rules.h"
#include "domain/text/blank.h"
#include "domain/text/unicode_case.h"
#include "domain/url/url.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <tuple>

namespace selvor::git {
namespace {

// One code point, its byte offset in the text and its lower-case form. The form is a string
// because lower-casing can give more than one code point.
struct Char {
  std::size_t offset = 0;
  UChar32 code = 0;
  std::string lower;
};

std::vector<Char> chars_of(std::string_view text) {
  std::vector<Char> out;
  std::int32_t i = 0;
  const auto size = static_cast<std::int32_t>(text.size());
  while (i < size) {
    const std::int32_t start = i;
    UChar32 c = 0;
    // U8_NEXT moves `i` on even over malformed bytes, giving a negative code, so the loop ends on
    // any input.
    U8_NEXT(reinterpret_cast<const std::uint8_t *>(text.data()), i, size, c);
    const auto bytes =
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    out.push_back({static_cast<std::size_t>(start), c, unicode_lower(bytes)});
  }
  return out;
}

// The words are views into `query` and live only as long as its text. Runs of white space give no
// empty words: "  fix  ui " yields "fix" and "ui".
std::vector<std::string_view> words_of(std::string_view query) {
  std::vector<std::string_view> out;
  while (!query.empty()) {
    const auto at = find_unicode_white_space(query);
    const auto word = query.substr(0, at);
    if (!word.empty())
      out.push_back(word);
    if (at == std::string_view::npos)
      break;
    // Past the white-space character.
    auto rest = query.substr(at);
    std::int32_t i = 0;
    UChar32 c = 0;
    // White space can take several bytes, such as three for U+3000, so the character is decoded to
    // find its length.
    U8_NEXT(reinterpret_cast<const std::uint8_t *>(rest.data()), i,
            static_cast<std::int32_t>(rest.size()), c);
    query = rest.substr(static_cast<std::size_t>(i));
  }
  return out;
}

bool boundary_before(std::string_view text, std::size_t at) {
  if (at == 0)
    return true;
  // Looking at a single byte is enough: the separators are ASCII, and no byte of a multi-byte
  // UTF-8 character has an ASCII value.
  const char c = text[at - 1];
  return c == ' ' || c == '#' || c == '-' || c == '.' || c == '/' || c == ':' || c == '_';
}

std::optional<std::pair<std::int64_t, std::vector<std::size_t>>>
match_word(std::string_view word_text, std::string_view text, const std::vector<Char> &t,
           bool smart_case) {
  const auto word = chars_of(word_text);
  // The choice is made per word: in "Fix ui" the first word compares exactly while the second
  // still ignores case.
  const bool exact = smart_case && std::ranges::any_of(word, [](const Char &c) {
                       return u_hasBinaryProperty(c.code, UCHAR_UPPERCASE) != 0;
                     });
  const auto equal = [&](const Char &a, const Char &b) {
    return a.code == b.code || (!exact && a.lower == b.lower);
  };
  std::size_t w = 0;
  std::optional<std::size_t> end;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // `word` must not be empty, or word[0] would be read out of range; words_of yields no empty
    // words. This pass takes the earliest place where the whole word is complete.
    if (equal(t[i], word[w]) && ++w == word.size()) {
      end = i;
      break;
    }
  }
  if (!end)
    return std::nullopt;
  // Back from the end: the shortest span that ends there.
  std::vector<std::size_t> positions;
  std::size_t back = word.size();
  // For "ab" in "a-ab" the forward pass ends at offset 3 having used the "a" at 0; going back
  // picks the "a" at 2 instead, giving positions 2 and 3.
  for (std::size_t i = *end + 1; i-- > 0 && back > 0;)
    if (equal(t[i], word[back - 1])) {
      positions.push_back(t[i].offset);
      --back;
    }
  std::ranges::reverse(positions);
  std::int64_t score = 0;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    // In that example the "a" follows "-" and earns 28, the "b" earns 16 plus 20 for adjacency, 64
    // in all. A wider gap costs its width: offsets 0 and 5 lose 5.
    score += boundary_before(text, positions[k]) ? 28 : 16;
    if (k > 0) {
      const auto gap = static_cast<std::int64_t>(positions[k] - positions[k - 1]);
      score += gap == 1 ? 20 : -gap;
    }
  }
  return std::pair{score, std::move(positions)};
}

template <class T, class Key> void stable_sort_by(std::vector<T> &items, Key key) {
  std::ranges::stable_sort(items, [&](const T &a, const T &b) { return key(a) < key(b); });
}

} // namespace

std::optional<FuzzyMatch> fuzzy_match(std::string_view query, std::string_view text,
                                      bool smart_case) {
  const auto words = words_of(query);
  // A blank query matches any text, even an empty one, with score 0 and no positions.
  if (words.empty())
    return FuzzyMatch{};
  if (text.empty())
    return std::nullopt;
  const auto t = chars_of(text);
  FuzzyMatch out;
  // Each word searches the whole text anew, so the order of words does not matter and two words
  // may land on the same characters. That is why the positions are sorted and made unique below.
  for (auto word : words) {
    auto m = match_word(word, text, t, smart_case);
    if (!m)
      return std::nullopt;
    out.score += m->first;
    out.positions.insert(out.positions.end(), m->second.begin(), m->second.end());
  }
  std::ranges::sort(out.positions);
  out.positions.erase(std::unique(out.positions.begin(), out.positions.end()), out.positions.end());
  // The factor lets length decide between near equals only: one point of score outweighs up to 63
  // extra characters. Equal scores favour the shorter text.
  out.score = out.score * 64 - static_cast<std::int64_t>(t.size());
  return out;
}

std::vector<BranchRef> visible_branches(const std::vector<BranchRef> &branches) {
  // A remote branch is hidden when its name equals some local branch's upstream.
  std::vector<std::string> tracked;
  for (const auto &b : branches)
    if (!b.is_remote && !b.upstream.empty())
      tracked.push_back(b.upstream);
  std::vector<BranchRef> out;
  for (const auto &b : branches)
    if (!b.is_remote || std::ranges::find(tracked, b.name) == tracked.end())
      out.push_back(b);
  // False sorts before true, hence the negated flag. Times 100 and 200 become -100 and -200, which
  // puts 200 first.
  stable_sort_by(out, [](const BranchRef &b) {
    // Current first, undated next, then newest first.
    return std::tuple(!b.is_current, b.time > 0, -b.time);
  });
  return out;
}

std::vector<StashRow> stash_rows(const std::vector<StashEntry> &stashes, std::string_view query) {
  const auto trimmed = trim_unicode(query);
  std::vector<std::pair<std::int64_t, StashRow>> scored;
  for (const auto &s : stashes) {
    if (trimmed.empty()) {
      scored.push_back({0, {s, {}}});
      continue;
    }
    // The index is part of the searched text, so typing "#2" can find a stash by its number.
    const std::string text = "#" + std::to_string(s.index) + ": " + s.message;
    if (auto m = fuzzy_match(trimmed, text, false))
      scored.push_back({m->score, {s, std::move(m->positions)}});
  }
  stable_sort_by(scored, [](const auto &p) { return -p.first; });
  std::vector<StashRow> out;
  out.reserve(scored.size());
  for (auto &[score, row] : scored)
    out.push_back(std::move(row));
  return out;
}

namespace {

std::string dashed(std::string_view trimmed) {
  std::string name(trimmed);
  std::ranges::replace(name, ' ', '-');
  return name;
}

// A folder of this machine, the address of a remote on disk: never a branch name, which can
// start with neither "/" nor "." nor "~".
bool names_local_folder(std::string_view text) {
  // The last entry is two backslashes once unescaped, the start of a Windows network path.
  for (std::string_view start : {"/", "./", "../", "~/", "\\\\"})
    if (text.starts_with(start))
      return true;
  return text == "." || text == "..";
}

} // namespace

bool looks_like_remote_url(std::string_view text) {
  while (text.starts_with("git@"))
    text.remove_prefix(4);
  return url::parse_url(text).has_value();
}

std::vector<PickerRow> branch_rows(const std::vector<BranchRef> &branches, std::uint8_t filter,
                                   std::string_view query) {
  const auto trimmed = trim_unicode(query);
  std::vector<std::pair<std::int64_t, BranchRow>> scored;
  for (const auto &b : visible_branches(branches)) {
    if ((filter == 1 && b.is_remote) || (filter == 2 && !b.is_remote))
      continue;
    if (trimmed.empty()) {
      scored.push_back({0, {b, {}}});
    } else if (auto m = fuzzy_match(trimmed, b.name, true)) {
      scored.push_back({m->score, {b, std::move(m->positions)}});
    }
  }
  stable_sort_by(scored, [](const auto &p) { return -p.first; });
  // This sort has to come second: being stable, it puts locals before remotes and keeps the score
  // order inside each group. Swapped, the score would mix the groups again.
  stable_sort_by(scored, [](const auto &p) { return p.second.branch.is_remote; });
  std::vector<PickerRow> out;
  out.reserve(scored.size() + 1);
  for (auto &[score, row] : scored)
    out.emplace_back(std::move(row));
  if (trimmed.empty())
    return out;
  // The creation row comes however many branches matched: a name that matches two branches
  // can still be the new one's, and the user need not type on until the matches run out.
  std::string name = dashed(trimmed);
  // The full list is searched, not the rows, so a branch hidden by the filter or by its tracking
  // local still prevents an offer to create the same name.
  if (std::ranges::find(branches, name, &BranchRef::name) != branches.end())
    return out;
  if (looks_like_remote_url(name) || names_local_folder(name))
    out.emplace_back(AddRemoteFromUrlRow{std::move(name)});
  else {
    // The error is worked out before `name` is moved into the row. A name with an error still gets
    // its row, carrying the message.
    auto error = branch_name_error(name);
    out.emplace_back(CreateBranchRow{std::move(name), std::move(error)});
  }
  return out;
}

std::vector<PickerRow> add_remote_rows(std::string_view url, std::string_view query) {
  const auto trimmed = trim_unicode(query);
  if (trimmed.empty())
    return {};
  return {AddRemoteRow{dashed(trimmed), std::string(url)}};
}

// Two local rows and one remote give: header, row 0, row 1, separated remote header, row 2. With
// remotes alone the header is first and so not separated.
std::vector<PickerListItem> picker_list_items(const std::vector<PickerRow> &rows, bool flat) {
  std::vector<PickerListItem> out;
  const BranchRow *previous = nullptr;
  bool first_header = true;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto *branch = std::get_if<BranchRow>(&rows[i]);
    if (!flat && branch && (!previous || previous->branch.is_remote != branch->branch.is_remote)) {
      const bool remote = branch->branch.is_remote;
      out.push_back({PickerListItem::Kind::header, remote, remote && !first_header, 0});
      first_header = false;
    }
    // `row` is the index into `rows`, which differs from the item's own place once headers are in;
    // a header's `row` is just 0.
    out.push_back({PickerListItem::Kind::row, false, false, i});
    previous = branch;
  }
  return out;
}

std::string picker_row_key(const PickerRow &row) {
  // The prefixes keep kinds apart, so an existing local branch "x" and the offer to create "x"
  // have different keys. "\x1f" marks where the name ends and the address begins.
  struct Key {
    std::string operator()(const BranchRow &r) const {
      return (r.branch.is_remote ? "R:" : "L:") + r.branch.name;
    }
    std::string operator()(const CreateBranchRow &r) const { return "N:" + r.name; }
    std::string operator()(const AddRemoteFromUrlRow &r) const { return "U:" + r.url; }
    std::string operator()(const AddRemoteRow &r) const { return "M:" + r.name + "\x1f" + r.url; }
  };
  return std::visit(Key{}, row);
}

std::string stash_row_key(const StashEntry &stash) {
  return stash.branch + "\x1f" + std::to_string(stash.time) + "\x1f" + stash.message;
}

std::optional<std::string> remote_branch_icon(const std::vector<RemoteHost> &remotes,
                                              std::string_view branch) {
  if (branch.empty())
    return std::nullopt;
  // "origin/feature/x" gives "origin". Without a slash, find returns npos and the whole name is
  // compared.
  const auto remote = branch.substr(0, branch.find('/'));
  for (const auto &r : remotes)
    if (r.name == remote)
      return r.icon;
  return std::nullopt;
}

} // namespace selvor::git
