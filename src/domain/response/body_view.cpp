#include "domain/response/body_view.h"

#include "domain/response/json_pretty.h"
#include "domain/response/text_matches.h"
#include "domain/response/visible_rows.h"
#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"
#include "platform/process_memory.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <thread>

namespace selvor {

namespace {

std::atomic<std::uint64_t> version_counter{0};

std::uint64_t next_version() { return ++version_counter; }

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string_view without_boms(std::string_view text) {
  while (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  return text;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

} // namespace

namespace {

// Calls `row(start, end)` for each row of `text` from `offset` (a character boundary) on: a
// line, or a piece of at most `max_row_bytes` of a longer one, cut before a character; `end`
// leaves out the line break. Stops after the line whose break ends just before `limit`.
template <typename Row>
void for_each_row(std::string_view text, std::size_t offset, std::size_t limit, Row &&row) {
  std::size_t line_start = offset;
  while (true) {
    const std::size_t nl = text.find('\n', line_start);
    const std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
    std::size_t piece = line_start;
    while (line_end - piece > max_row_bytes) {
      std::size_t cut = piece + max_row_bytes;
      while (cut > piece && is_continuation(text[cut]))
        --cut;
      if (cut == piece)
        break; // no boundary inside: the row runs to the line end
      row(piece, cut);
      piece = cut;
    }
    row(piece, line_end);
    if (nl == std::string_view::npos || nl + 1 >= limit)
      break;
    line_start = nl + 1;
  }
}

} // namespace

void row_starts_from(std::vector<std::uint32_t> &rows, std::string_view text, std::size_t offset) {
  for_each_row(text, offset, text.size() + 1, [&](std::size_t start, std::size_t) {
    rows.push_back(static_cast<std::uint32_t>(start));
  });
}

void extend_row_starts(std::vector<std::uint32_t> &rows, std::string_view text) {
  if (!rows.empty()) {
    const std::uint32_t last = rows.back();
    rows.pop_back();
    if (last > text.size()) {
      rows.clear();
      row_starts_from(rows, text, 0);
    } else {
      row_starts_from(rows, text, last);
    }
  } else {
    row_starts_from(rows, text, 0);
  }
  if (rows.empty())
    rows.push_back(0);
}

namespace {

// The first and last characters of a row once White_Space is trimmed, or none for a blank row;
// `indent` counts its leading white space. Rows of plain ASCII at both ends need no decoding.
struct RowEnds {
  std::size_t indent = 0;
  char front = 0;
  char back = 0;
};

bool is_plain_ascii(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x80 && !is_space(c);
}

std::optional<RowEnds> row_ends(std::string_view row) {
  RowEnds ends;
  while (ends.indent < row.size() && is_space(row[ends.indent]))
    ++ends.indent;
  if (ends.indent < row.size() && is_plain_ascii(row[ends.indent]) && is_plain_ascii(row.back())) {
    ends.front = row[ends.indent];
    ends.back = row.back();
    return ends;
  }
  const std::string_view trimmed = trim_unicode(row);
  if (trimmed.empty())
    return std::nullopt;
  ends.front = trimmed.front();
  ends.back = trimmed.back();
  return ends;
}

} // namespace

namespace {

constexpr auto unclosed = std::numeric_limits<std::uint32_t>::max();

// Large lists are filled faster from huge pages: most of the time of a first write to fresh
// memory goes to its page faults.
template <typename T> void prefer_huge_pages(std::vector<T> &list) {
  const std::size_t bytes = list.capacity() * sizeof(T);
  if (bytes >= (std::size_t{4} << 20))
    platform::prefer_huge_pages(list.data(), bytes);
}

template <typename T> void release_unused(std::vector<T> &list) {
  platform::release_pages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(T));
}

struct OpenFold {
  std::size_t fold;
  std::size_t indent;
};

// The index of one run of whole lines, its rows numbered from its own first. What it cannot
// settle alone is kept for the runs before it: rows met while none of its own folds was open
// (an item or a close of a fold opened earlier), and the folds still open at its end.
struct RunIndex {
  // The run's place in the rows of the whole text, counted beforehand, or the list it grows
  // when it is the only run.
  std::uint32_t *rows = nullptr;
  std::vector<std::uint32_t> *grown = nullptr;
  std::uint32_t row_count = 0;
  std::vector<BodyFold> folds;
  // A close, or `items` rows in a row at one indentation: a run inside one large array meets
  // an item of it every few rows, and an entry for each would cost more than the run's folds.
  struct Outer {
    std::uint32_t row;
    std::uint32_t items;
    std::size_t indent;
    bool close;
  };
  std::vector<Outer> outer;
  std::vector<OpenFold> open;
  // Only a run after the first has folds before it to settle its outer rows: the first's
  // would be a list as long as its rows, never read.
  bool keeps_outer = false;
};

// Settles row `r` of a run from its ends: an item or a close of the fold open, or a fold it
// opens.
void fold_row_ends(RunIndex &run, std::uint32_t r, const RowEnds *ends) {
  // A fold takes its place when it opens, so the list comes out in the order of its first rows.
  auto &stack = run.open;
  auto &folds = run.folds;
  if (ends->front == '}' || ends->front == ']') {
    if (stack.empty()) {
      if (run.keeps_outer)
        run.outer.push_back({r, 0, 0, true});
    } else {
      folds[stack.back().fold].end_row = r;
      stack.pop_back();
    }
    return;
  }
  if (stack.empty()) {
    if (run.keeps_outer) {
      auto &outer = run.outer;
      if (!outer.empty() && !outer.back().close && outer.back().indent == ends->indent)
        ++outer.back().items;
      else
        outer.push_back({r, 1, ends->indent, false});
    }
  } else if (ends->indent == stack.back().indent + 2)
    ++folds[stack.back().fold].item_count;
  if (ends->back == '{' || ends->back == '[') {
    stack.push_back({folds.size(), ends->indent});
    folds.push_back({r, unclosed, 0, ends->back});
  }
}

void fold_row(RunIndex &run, std::uint32_t r, std::string_view row) {
  if (const auto ends = row_ends(row))
    fold_row_ends(run, r, &*ends);
}

void index_run(std::string_view text, std::size_t from, std::size_t limit, RunIndex &run) {
  for_each_row(text, from, limit, [&](std::size_t start, std::size_t end) {
    const std::uint32_t r = run.row_count++;
    if (run.grown)
      run.grown->push_back(static_cast<std::uint32_t>(start));
    else
      run.rows[r] = static_cast<std::uint32_t>(start);
    fold_row(run, r, text.substr(start, end - start));
  });
}

// The folds of runs indexed apart, joined in order: what a run could not settle alone is
// settled by the folds still open before it.
template <typename RunAt> std::vector<BodyFold> joined_folds(std::size_t count, RunAt run_at) {
  std::vector<BodyFold> folds = std::move(run_at(0).folds);
  std::vector<OpenFold> stack = std::move(run_at(0).open);
  auto first_row = run_at(0).row_count;
  for (std::size_t k = 1; k < count; first_row += run_at(k++).row_count) {
    auto &run = run_at(k);
    const std::size_t first_fold = folds.size();
    for (const auto &outer : run.outer) {
      if (stack.empty())
        continue;
      auto &fold = folds[stack.back().fold];
      if (outer.close) {
        fold.end_row = first_row + outer.row;
        stack.pop_back();
      } else if (outer.indent == stack.back().indent + 2) {
        fold.item_count += outer.items;
      }
    }
    // The run's pages go back as they are read: freed whole, they could stay resident.
    constexpr std::size_t step = std::size_t{1} << 16;
    for (std::size_t i = 0; i < run.folds.size(); i += step) {
      const std::size_t n = std::min(step, run.folds.size() - i);
      if (folds.size() + n <= folds.capacity())
        platform::populate_pages(folds.data() + folds.size(), n * sizeof(BodyFold));
      for (std::size_t j = i; j < i + n; ++j) {
        BodyFold fold = run.folds[j];
        fold.start_row += first_row;
        if (fold.end_row != unclosed)
          fold.end_row += first_row;
        folds.push_back(fold);
      }
      platform::release_pages(run.folds.data() + i, n * sizeof(BodyFold));
    }
    std::vector<BodyFold>().swap(run.folds); // clearing would keep its room
    for (const auto &open : run.open)
      stack.push_back({first_fold + open.fold, open.indent});
  }
  if (!stack.empty())
    std::erase_if(folds, [&](const BodyFold &fold) { return fold.end_row == unclosed; });
  return folds;
}

// Where each run of a text of `parts` runs starts: at line starts, the first at 0.
std::vector<std::size_t> run_starts(std::string_view text, std::size_t parts) {
  std::vector<std::size_t> starts{0};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t nl = text.find('\n', std::max(starts.back(), text.size() / parts * k));
    if (nl == std::string_view::npos || nl + 1 >= text.size())
      break;
    starts.push_back(nl + 1);
  }
  return starts;
}

} // namespace

BodyIndex index_body_text(std::string_view text) {
  // Large texts are indexed in runs of lines on a few threads, then the runs are joined in
  // order; the result is the same as one pass.
  constexpr std::size_t bytes_per_run = std::size_t{8} << 20;
  const std::size_t parts = std::min<std::size_t>(
      {std::max(1u, std::thread::hardware_concurrency()), 8, text.size() / bytes_per_run + 1});
  const std::vector<std::size_t> starts = run_starts(text, parts);
  std::vector<RunIndex> runs(starts.size());
  const auto limit_of = [&](std::size_t k) {
    return k + 1 < starts.size() ? starts[k + 1] : text.size() + 1;
  };
  // Runs on the workers and on this thread, the last one here.
  const auto in_runs = [&](auto &&work) {
    std::vector<std::jthread> pool;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k)
      pool.emplace_back([&, k] { work(k); });
    work(starts.size() - 1);
  };
  BodyIndex index;
  std::vector<std::size_t> counts(starts.size());
  if (starts.size() == 1) {
    // One run fills the list as it goes: counting first would read the whole text twice (a
    // one-line body is one run however large).
    index.row_starts.reserve(text.size() / max_row_bytes + 1);
    runs[0].grown = &index.row_starts;
  } else {
    // The rows are counted first, so that each run writes its own into the one list.
    in_runs([&](std::size_t k) {
      for_each_row(text, starts[k], limit_of(k), [&](std::size_t, std::size_t) { ++counts[k]; });
    });
    std::size_t total = 0;
    for (const std::size_t n : counts)
      total += n;
    index.row_starts.reserve(total);
    prefer_huge_pages(index.row_starts);
    index.row_starts.resize(total);
  }
  // Most texts have a fold every sixty-four bytes or fewer: the lists grow without moving, and
  // room never used is never touched. The first run's list becomes the result, so it has room
  // for all. All are made here, not on the workers, whose memory would stay with them.
  for (std::size_t k = 0, first = 0; k < starts.size(); first += counts[k++]) {
    if (!runs[k].grown)
      runs[k].rows = index.row_starts.data() + first;
    runs[k].keeps_outer = k > 0;
    const std::size_t bytes = k == 0 ? text.size() : std::min(limit_of(k), text.size()) - starts[k];
    runs[k].folds.reserve(bytes / 64 + 1);
    prefer_huge_pages(runs[k].folds);
  }
  in_runs([&](std::size_t k) { index_run(text, starts[k], limit_of(k), runs[k]); });
  index.folds = joined_folds(runs.size(), [&](std::size_t k) -> RunIndex & { return runs[k]; });
  return index;
}

struct GrowingIndex::State {
  std::vector<std::uint32_t> rows;
  RunIndex run;
  // The next row starts here, in a line read up to `scanned` without a break; `uncut`: that
  // row runs to the line's end (no character boundary inside it to cut at).
  std::size_t piece = 0;
  std::size_t scanned = 0;
  bool uncut = false;
  // The rows settled so far, for readers on other threads: `rows` is only written past them,
  // and moves to larger room with this held.
  mutable std::mutex shared;
  const std::uint32_t *shared_rows = nullptr; // under `shared`
  std::size_t shared_count = 0;               // under `shared`

  void row(std::string_view text, std::size_t start, std::size_t end) {
    if (rows.size() == rows.capacity())
      more_rows();
    rows.push_back(static_cast<std::uint32_t>(start));
    fold_row(run, run.row_count++, text.substr(start, end - start));
  }

  // The larger room is filled before readers move to it, so they never wait for the copy.
  void more_rows() {
    std::vector<std::uint32_t> next;
    next.reserve(std::max<std::size_t>(2 * rows.capacity(), 1024));
    next.assign(rows.begin(), rows.end());
    std::lock_guard lock(shared);
    rows.swap(next);
    shared_rows = rows.data();
  }

  void publish() {
    std::lock_guard lock(shared);
    shared_rows = rows.data();
    shared_count = rows.size();
  }

  // The rows `for_each_row` gives, as far as `text` settles them; with `whole`, the last too.
  void read(std::string_view text, bool whole) {
    while (true) {
      const std::size_t nl = text.find('\n', scanned);
      const std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
      // Without its break the line runs at least to the text's end, which is enough to settle
      // each cut of a longer row.
      while (!uncut && line_end - piece > max_row_bytes) {
        std::size_t cut = piece + max_row_bytes;
        while (cut > piece && is_continuation(text[cut]))
          --cut;
        if (cut == piece) {
          uncut = true;
          break;
        }
        row(text, piece, cut);
        piece = cut;
      }
      if (nl == std::string_view::npos) {
        scanned = text.size();
        if (whole)
          row(text, piece, text.size());
        return;
      }
      row(text, piece, nl);
      piece = scanned = nl + 1;
      uncut = false;
    }
  }
};

GrowingIndex::GrowingIndex(std::size_t expected) : state_(std::make_unique<State>()) {
  // As `index_body_text` makes them: room that is never used is never touched.
  state_->rows.reserve(expected / max_row_bytes + 1);
  state_->run.folds.reserve(expected / 64 + 1);
  prefer_huge_pages(state_->run.folds);
}
GrowingIndex::GrowingIndex(GrowingIndex &&) noexcept = default;
GrowingIndex &GrowingIndex::operator=(GrowingIndex &&) noexcept = default;
GrowingIndex::~GrowingIndex() = default;

void GrowingIndex::grow(std::string_view text) {
  state_->read(text, false);
  state_->publish();
}

void GrowingIndex::extend_rows(std::vector<std::uint32_t> &rows, std::string_view text) const {
  if (!rows.empty() && rows.back() > text.size())
    rows.clear(); // not the rows of a prefix of this text
  // A settled row that starts more than a row's bytes before the end of `text` is one of its
  // rows, and so is the row after it; nearer the end, the longer text may cut a row that
  // `text` runs on to its end. Both lists begin with the same rows.
  if (text.size() > max_row_bytes) {
    const State &s = *state_;
    const std::size_t bound = text.size() - max_row_bytes;
    std::lock_guard lock(s.shared);
    if (s.shared_count > rows.size()) {
      const std::uint32_t *from = s.shared_rows + rows.size();
      rows.insert(rows.end(), from, std::lower_bound(from, s.shared_rows + s.shared_count, bound));
    }
  }
  extend_row_starts(rows, text);
}

BodyIndex GrowingIndex::finish(std::string_view text) && {
  State &s = *state_;
  s.read(text, true);
  if (!s.run.open.empty())
    std::erase_if(s.run.folds, [](const BodyFold &fold) { return fold.end_row == unclosed; });
  return BodyIndex{std::move(s.rows), std::move(s.run.folds)};
}

namespace {

// Longer lines are kept written out: a row of one is written from the line's start.
constexpr std::size_t max_line_bytes = std::size_t{64} << 10;

// The rows and folds of a formatted text, or of a part of it, as its lines come, one at a time;
// rows are counted from the first line given.
struct LineIndex {
  std::vector<std::uint32_t> row_starts;
  // Per row: its source's step from the row before's (the first row's is 0), and its depth.
  std::vector<std::uint16_t> steps;
  std::vector<std::uint8_t> depths;
  RunIndex run;
  std::size_t at = 0; // where the line starts in the formatted text
  std::uint32_t first_source = 0;
  std::uint32_t last_source = 0;
  // A line too long to write out per row, or too far from the line before to step to.
  bool too_long = false;

  // Room for the rows of most texts of `bytes`, and for `fold_bytes`' folds, never touched
  // where unused.
  void reserve(std::size_t bytes, std::size_t fold_bytes) {
    const std::size_t rows = bytes / 8 + 64;
    row_starts.reserve(rows);
    steps.reserve(rows);
    depths.reserve(rows);
    run.folds.reserve(fold_bytes / 64 + 1);
    // Not asked for huge pages: where free memory is scattered (a full page cache, as on most
    // machines that have run a while) the system compacts memory for each at its first write,
    // and the formatting the user waits on took up to twice as long.
  }

  // The room up to these is backed: a stretch at a time ahead of the writes, in one call each
  // instead of a fault a page.
  std::size_t backed_rows = 0;
  std::size_t backed_folds = 0;
  static constexpr std::size_t rows_ahead = std::size_t{1} << 15;
  static constexpr std::size_t folds_ahead = std::size_t{1} << 13;

  template <typename T>
  static std::size_t back(std::vector<T> &list, std::size_t from, std::size_t to) {
    platform::populate_pages(list.data() + from, (to - from) * sizeof(T));
    return to;
  }
  void back_ahead() {
    constexpr auto never = std::numeric_limits<std::size_t>::max();
    if (row_starts.size() + 1 >= backed_rows) {
      // Past the room reserved a list moves to new room as it grows: nothing more is backed.
      const std::size_t from = std::max(backed_rows, row_starts.size());
      const std::size_t to =
          std::min({from + rows_ahead, row_starts.capacity(), steps.capacity(), depths.capacity()});
      backed_rows = never;
      if (to > from) {
        back(row_starts, from, to);
        back(steps, from, to);
        backed_rows = back(depths, from, to);
      }
    }
    if (run.folds.size() + 1 >= backed_folds) {
      const std::size_t from = std::max(backed_folds, run.folds.size());
      const std::size_t to = std::min(from + folds_ahead, run.folds.capacity());
      backed_folds = to > from ? back(run.folds, from, to) : never;
    }
  }

  // Hands back the pages of the room never used, those backed ahead of the writes among them.
  void release_room() {
    release_unused(row_starts);
    release_unused(steps);
    release_unused(depths);
    release_unused(run.folds);
  }

  // Takes the row's source: false when it is too far from the row before's.
  bool step_to(std::size_t source) {
    if (steps.empty()) {
      first_source = last_source = static_cast<std::uint32_t>(source);
      steps.push_back(0);
      return true;
    }
    const std::size_t step = source - last_source;
    if (source < last_source || step > FormattedLines::most_step)
      return false;
    steps.push_back(static_cast<std::uint16_t>(step));
    last_source = static_cast<std::uint32_t>(source);
    return true;
  }
};

bool take_line(void *context, std::size_t source, int depth, std::string_view line) {
  auto &x = *static_cast<LineIndex *>(context);
  if (x.row_starts.size() + 1 >= x.backed_rows || x.run.folds.size() + 1 >= x.backed_folds)
    x.back_ahead();
  if (line.size() > max_line_bytes ||
      x.at + line.size() > std::numeric_limits<std::uint32_t>::max() || !x.step_to(source)) {
    x.too_long = true;
    return false;
  }
  const auto indent = 2 * static_cast<std::size_t>(depth);
  if (line.size() <= max_row_bytes && indent < line.size()) {
    // Most lines are one row whose ends the formatting knows: its indentation, then a token's
    // first byte, and a token's last byte at the end, all ASCII.
    x.row_starts.push_back(static_cast<std::uint32_t>(x.at));
    x.depths.push_back(static_cast<std::uint8_t>(depth));
    const RowEnds ends{indent, line[indent], line.back()};
    fold_row_ends(x.run, x.run.row_count++, &ends);
    x.at += line.size() + 1;
    return true;
  }
  bool first_row = true;
  for_each_row(line, 0, line.size() + 1, [&](std::size_t start, std::size_t end) {
    // The line's later rows step nowhere: they go on with its first.
    if (!std::exchange(first_row, false))
      x.steps.push_back(0);
    x.row_starts.push_back(static_cast<std::uint32_t>(x.at + start));
    x.depths.push_back(static_cast<std::uint8_t>(depth));
    fold_row(x.run, x.run.row_count++, line.substr(start, end - start));
  });
  x.at += line.size() + 1;
  return true;
}

// Large bodies are formatted in parts on a few threads, their lines joined in order.
constexpr std::size_t bytes_per_part = std::size_t{8} << 20;
constexpr std::size_t most_parts = 8;

// Appends `from`'s items to `to`, each plus `add`, and hands `from`'s pages back as they are
// read, so that the two lists together never cost much more than one.
template <typename T> void move_handing_back(std::vector<T> &to, std::vector<T> &from, T add = 0) {
  constexpr std::size_t step = std::size_t{1} << 18;
  for (std::size_t i = 0; i < from.size(); i += step) {
    const std::size_t n = std::min(step, from.size() - i);
    const std::size_t old = to.size();
    if (old + n <= to.capacity())
      platform::populate_pages(to.data() + old, n * sizeof(T)); // one call, not a fault a page
    to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(i),
              from.begin() + static_cast<std::ptrdiff_t>(i + n));
    if (add != 0)
      for (std::size_t j = old; j < to.size(); ++j)
        to[j] = static_cast<T>(to[j] + add);
    platform::release_pages(from.data() + i, n * sizeof(T));
  }
  // Swapped out: clearing would keep its room.
  std::vector<T>().swap(from);
}

// The lines of a body formatted in parts, joined; none when a part did not format (the body
// then goes the one-thread road, which says why).
std::optional<BodyIndex> lines_in_parts(std::string_view body, const std::vector<JsonCut> &cuts,
                                        FormattedLines &lines) {
  std::vector<LineIndex> parts(cuts.size() + 1);
  std::vector<char> ok(parts.size());
  {
    std::vector<std::jthread> pool;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const std::size_t from = k == 0 ? 0 : cuts[k - 1].at;
      const std::size_t to = k < cuts.size() ? cuts[k].at : body.size();
      // The first part's lists become the result's: they have room for all.
      parts[k].reserve(k == 0 ? body.size() : to - from, k == 0 ? body.size() : to - from);
      parts[k].run.keeps_outer = k > 0;
    }
    const auto format_part = [&](std::size_t k) {
      ok[k] = for_each_pretty_json_line_of_part(body, cuts, k, take_line, &parts[k]);
      if (k > 0)
        parts[k].release_room();
    };
    for (std::size_t k = 1; k < parts.size(); ++k)
      pool.emplace_back(format_part, k);
    format_part(0);
  }
  std::size_t size = 0;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (!ok[k] || parts[k].steps.empty())
      return std::nullopt;
    // A part's first row steps from the last row of the part before.
    if (k > 0) {
      const std::size_t step = std::size_t{parts[k].first_source} - parts[k - 1].last_source;
      if (parts[k].first_source <= parts[k - 1].last_source || step > FormattedLines::most_step)
        return std::nullopt;
      parts[k].steps[0] = static_cast<std::uint16_t>(step);
    }
    size += parts[k].at;
  }
  if (size - 1 > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  BodyIndex index;
  {
    // The folds are joined on a thread beside the rows: neither reads what the other writes,
    // and most of the time of each goes to the first write to each page of its result.
    std::jthread folds([&] {
      index.folds =
          joined_folds(parts.size(), [&](std::size_t k) -> RunIndex & { return parts[k].run; });
    });
    // The later parts' row starts are appended to the first's; their steps and depths stay
    // where each part made them: four of a row's seven bytes are copied, not all.
    index.row_starts = std::move(parts[0].row_starts);
    release_unused(parts[0].steps);
    release_unused(parts[0].depths);
    std::vector<std::vector<std::uint16_t>> steps;
    std::vector<std::vector<std::uint8_t>> depths;
    std::size_t at = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      LineIndex &part = parts[k];
      if (k > 0)
        move_handing_back(index.row_starts, part.row_starts, static_cast<std::uint32_t>(at));
      steps.push_back(std::move(part.steps));
      depths.push_back(std::move(part.depths));
      at += part.at;
    }
    lines.size = size - 1;
    lines.take_parts(std::move(steps), std::move(depths), parts[0].first_source);
  }
  platform::return_free_memory();
  return index;
}

} // namespace

void FormattedLines::take_rows(std::vector<std::uint16_t> steps, std::vector<std::uint8_t> depths,
                               std::uint32_t first) {
  std::vector<std::vector<std::uint16_t>> all_steps;
  std::vector<std::vector<std::uint8_t>> all_depths;
  all_steps.push_back(std::move(steps));
  all_depths.push_back(std::move(depths));
  take_parts(std::move(all_steps), std::move(all_depths), first);
}

void FormattedLines::take_parts(std::vector<std::vector<std::uint16_t>> steps,
                                std::vector<std::vector<std::uint8_t>> depths,
                                std::uint32_t first) {
  parts_.clear();
  rows_ = 0;
  for (const auto &part : steps)
    rows_ += part.size();
  marks_.clear();
  marks_.reserve(rows_ / mark_rows + 1);
  std::uint32_t source = first;
  for (std::size_t k = 0, row = 0; k < steps.size(); ++k) {
    if (steps[k].empty())
      continue;
    Part part{row, 0, std::move(steps[k]), std::move(depths[k])};
    for (std::size_t r = 0; r < part.steps.size(); ++r, ++row) {
      if (row > 0)
        source += part.steps[r];
      if (r == 0)
        part.first_source = source;
      if (row % mark_rows == 0)
        marks_.push_back(source);
    }
    parts_.push_back(std::move(part));
  }
}

const FormattedLines::Part &FormattedLines::part_of(std::size_t row) const {
  if (parts_.size() == 1)
    return parts_.front();
  const auto after = std::upper_bound(parts_.begin(), parts_.end(), row,
                                      [](std::size_t r, const Part &p) { return r < p.first_row; });
  return *std::prev(after);
}

std::uint32_t FormattedLines::source(std::size_t row) const {
  const Part &part = part_of(row);
  std::size_t from = row / mark_rows * mark_rows;
  std::uint32_t source = marks_[row / mark_rows];
  if (from < part.first_row) { // the mark is in a part before: count from this part's first
    from = part.first_row;
    source = part.first_source;
  }
  for (std::size_t r = from + 1; r <= row; ++r)
    source += part.steps[r - part.first_row];
  return source;
}

std::size_t FormattedLines::bytes() const {
  std::size_t total = marks_.size() * sizeof(std::uint32_t);
  for (const Part &part : parts_)
    total += part.steps.size() * sizeof(std::uint16_t) + part.depths.size();
  return total;
}

const std::shared_ptr<const std::string> &FormattedLines::whole(std::string_view body) const {
  std::call_once(written_, [&] {
    auto text = pretty_print_json(body);
    whole_ = std::make_shared<const std::string>(text ? std::move(*text) : std::string());
  });
  return whole_;
}

std::optional<FormattedBody> format_large_json(std::string_view body, std::size_t parts) {
  {
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    if (parts == 0)
      parts = std::min({threads, most_parts, body.size() / bytes_per_part + 1});
    const std::vector<JsonCut> cuts = cut_json_text(body, parts);
    if (!cuts.empty()) {
      auto lines = std::make_shared<FormattedLines>();
      if (auto index = lines_in_parts(body, cuts, *lines))
        return FormattedBody{nullptr, std::move(lines), std::move(*index)};
    }
  }
  {
    auto lines = std::make_shared<FormattedLines>();
    LineIndex x;
    x.reserve(body.size(), body.size());
    if (for_each_pretty_json_line(body, take_line, &x)) {
      x.release_room();
      lines->size = x.at - 1;
      lines->take_rows(std::move(x.steps), std::move(x.depths), x.first_source);
      if (!x.run.open.empty())
        std::erase_if(x.run.folds, [&](const BodyFold &fold) { return fold.end_row == unclosed; });
      return FormattedBody{nullptr, std::move(lines),
                           BodyIndex{std::move(x.row_starts), std::move(x.run.folds)}};
    }
    if (!x.too_long)
      return std::nullopt;
  }
  auto pretty = pretty_print_json(body);
  if (!pretty)
    return std::nullopt;
  BodyIndex index = index_body_text(*pretty);
  return FormattedBody{std::make_shared<const std::string>(std::move(*pretty)), nullptr,
                       std::move(index)};
}

void set_formatted_body(ResponseBodyView &view, FormattedBody formatted) {
  view.display = std::move(formatted.text);
  view.lines = std::move(formatted.lines);
  view.row_starts = std::move(formatted.index.row_starts);
  view.folds = std::move(formatted.index.folds);
  view.version = next_version();
}

std::string_view shown_row(const ResponseBodyView &view, std::size_t row, std::string &scratch) {
  if (!view.lines)
    return row_text(view.display_text(), view.row_starts, row);
  const FormattedLines &lines = *view.lines;
  const auto &starts = view.row_starts;
  if (row >= starts.size() || row >= lines.rows())
    return {};
  const std::uint32_t source = lines.source(row);
  if (source >= view.body.size())
    return {}; // the body went (a parked tab) and the rows with it
  std::size_t first = row, last = row;
  while (lines.continues(first))
    --first;
  while (last + 1 < starts.size() && last + 1 < lines.rows() && lines.continues(last + 1))
    ++last;
  const std::size_t line_end = last + 1 < starts.size() ? starts[last + 1] - 1 : lines.size;
  scratch.clear();
  append_pretty_json_line(scratch, view.body, source, lines.depth(row), line_end - starts[first]);
  const std::size_t a = std::min<std::size_t>(starts[row] - starts[first], scratch.size());
  const std::size_t b = row < last ? starts[row + 1] - starts[first] : scratch.size();
  return std::string_view(scratch).substr(a, std::max(a, std::min(b, scratch.size())) - a);
}

std::pair<std::size_t, std::size_t> shown_row_range(const ResponseBodyView &view, std::size_t row) {
  if (!view.lines)
    return row_range(view.display_text(), view.row_starts, row);
  if (row >= view.row_starts.size())
    return {view.lines->size, view.lines->size};
  std::string scratch;
  const std::size_t start = view.row_starts[row];
  return {start, start + shown_row(view, row, scratch).size()};
}

std::string shown_text_range(const ResponseBodyView &view, std::size_t from, std::size_t to) {
  if (!view.lines) {
    const std::string_view text = view.display_text();
    from = floor_char_boundary(text, from);
    to = floor_char_boundary(text, to);
    return from < to ? std::string(text.substr(from, to - from)) : std::string();
  }
  const auto &starts = view.row_starts;
  to = std::min(to, view.lines->size);
  std::string out, scratch;
  for (std::size_t row = row_of_offset(starts, from); from < to && row < starts.size(); ++row) {
    const std::size_t start = starts[row];
    if (start >= to)
      break;
    const std::string_view text = shown_row(view, row, scratch);
    const std::size_t end = start + text.size();
    const std::size_t a = from > start ? floor_char_boundary(text, from - start) : 0;
    const std::size_t b = to < end ? floor_char_boundary(text, to - start) : text.size();
    if (a < b)
      out += text.substr(a, b - a);
    // The line break after a line's last row.
    if (row + 1 < starts.size() && starts[row + 1] > end && from <= end && end < to)
      out += '\n';
  }
  return out;
}

std::size_t display_size(const ResponseBodyView &view) {
  if (view.lines)
    return view.lines->size;
  return view.display ? view.display->size() : view.body.size();
}

void format_response_body(ResponseBodyView &view) {
  view.display.reset();
  view.lines.reset();
  if (view.body.empty()) {
    view.display = std::make_shared<const std::string>("(empty body)");
  } else if (view.body.size() <= max_formatted_body_bytes) {
    // A body that is not JSON is shown without its leading byte-order marks too: they are no
    // part of the text, whatever the text is.
    const std::string_view text = without_boms(view.body);
    auto pretty = pretty_print_json(text);
    std::string shown = pretty ? std::move(*pretty) : std::string(text);
    if (shown != view.body)
      view.display = std::make_shared<const std::string>(std::move(shown));
  }
  auto index = index_body_text(view.display_text());
  view.row_starts = std::move(index.row_starts);
  view.folds = std::move(index.folds);
  view.version = next_version();
}

void set_response_body(ResponseBodyView &view, SharedBody body, BodyIndex index) {
  view.body = std::move(body);
  view.display.reset();
  view.lines.reset();
  view.row_starts = std::move(index.row_starts);
  view.folds = std::move(index.folds);
  view.version = next_version();
}

void take_received_bytes(ResponseBodyView &view, SharedBody bytes, bool image) {
  if (!url::is_valid_utf8(bytes)) {
    view.body = url::utf8_lossy(bytes);
    view.raw = std::move(bytes);
  } else if (image) {
    view.body = std::move(bytes);
    view.raw = view.body; // the same block: the picture's bytes are its text
  } else {
    view.body = std::move(bytes);
    view.raw.reset();
  }
}

bool is_image_media_type(const std::vector<HeaderPair> &headers) {
  for (const auto &header : headers) {
    if (!iequals_ascii(header.name, "content-type"))
      continue;
    std::string_view value = header.value;
    while (!value.empty() && is_space(value.front()))
      value.remove_prefix(1);
    return starts_with_iequals_ascii(value, "image/");
  }
  return false;
}

} // namespace selvor
