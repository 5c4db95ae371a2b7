/*
 * Reads relaxed JSON into a tree whose values carry their position and the comments around them.
 * The reader appends the comments it skips to one shared list, and the builder hands them out
 * through a single forward cursor. Which value gets a comment therefore depends on when the list
 * is emptied, so the order of reader calls and takes matters. Text that is not valid UTF-8 is
 * refused before any of this starts.
 */
#include "base/try.h"
#include "domain/json/reader.h"
#include "domain/json/utf8.h"

#include <utility>

namespace selvor {
namespace {

// Builds the tree from the relaxed reader, handing each comment it skipped to the value it
// stands beside.
class CommentedBuilder {
public:
  explicit CommentedBuilder(std::string_view text)
      : text_(text), reader_(text, JsonSyntax::relaxed) {
    // Done in the body because `comments_` is declared after `reader_` and does not exist yet when
    // the reader is constructed. The reader is given its address, so the builder must not be moved
    // while reading.
    reader_.keep_comments(&comments_);
  }

  JsonResult<JsonDocument> run() {
    JsonDocument doc;
    doc.value = SELVOR_TRY(value(std::nullopt));
    // Comments ahead of the root value belong to the document, so they are moved off the root and
    // do not appear twice.
    doc.comments_before = std::exchange(doc.value.edit_notes().comments_before, {});
    SELVOR_TRY(reader_.finish());
    doc.comments_after = take();
    return doc;
  }

private:
  // Empties what has not been handed out yet. Used entries stay in the list as moved-from shells,
  // so `taken_` remains a valid index while the reader appends.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    for (; taken_ < comments_.size(); ++taken_)
      out.push_back(std::move(comments_[taken_].text));
    return out;
  }

  // The first comment skipped after `end` is the value's own when no line break comes between.
  void take_comment_after(JsonValue &value, std::size_t end) {
    if (taken_ >= comments_.size())
      return;
    const JsonReader::Comment &c = comments_[taken_];
    if (text_.substr(end, c.start - end).find('\n') != std::string_view::npos)
      return;
    // Only one comment is taken here; a second one on the same line goes to the next value or to
    // the end of the container.
    value.edit_notes().comment_after = std::move(comments_[taken_].text);
    ++taken_;
  }

  // Lines and columns from 1, counted on from the last byte asked about.
  TextPosition position_of(std::size_t index) {
    for (; counted_ < index; ++counted_) {
      if (text_[counted_] == '\n') {
        at_ = {at_.line + 1, 1};
      } else {
        ++at_.column;
      }
    }
    return at_;
  }

  JsonResult<JsonValue> value(std::optional<TextPosition> name_at) {
    const JsonReader::Next next = SELVOR_TRY(reader_.peek());
    // Taken after peek has skipped up to the value and before the container is opened, so that
    // comments inside it are not mixed in.
    std::vector<std::string> before = take();
    const TextPosition at = name_at ? *name_at : position_of(reader_.offset());
    JsonValue out;
    if (next == JsonReader::Next::array) {
      SELVOR_TRY(reader_.begin_array());
      out = JsonValue::array();
      std::optional<std::size_t> end;
      while (true) {
        // Runs before the trailing comment is looked for, because in `1, // one` the comment
        // stands behind the comma. The last item gets its comment too, as the check comes before
        // the break.
        const bool more = SELVOR_TRY(reader_.next_element());
        if (end)
          take_comment_after(out.items().back(), *end);
        if (!more)
          break;
        JsonValue item = SELVOR_TRY(value(std::nullopt));
        end = reader_.offset();
        out.items().push_back(std::move(item));
      }
    } else if (next == JsonReader::Next::object) {
      SELVOR_TRY(reader_.begin_object());
      out = JsonValue::object();
      std::optional<std::size_t> end;
      while (true) {
        auto key = SELVOR_TRY(reader_.next_key());
        if (end)
          take_comment_after(out.members().back().value, *end);
        if (!key)
          break;
        // Asked before the value is read, since positions inside the value lie further on. The
        // member is then placed at its key, not at its value.
        const TextPosition key_at = position_of(reader_.last_key_offset());
        std::vector<std::string> comments = take();
        JsonValue member = SELVOR_TRY(value(key_at));
        auto &mine = member.edit_notes().comments_before;
        comments.insert(comments.end(), std::make_move_iterator(mine.begin()),
                        std::make_move_iterator(mine.end()));
        mine = std::move(comments);
        end = reader_.offset();
        out.members().push_back({std::move(*key), std::move(member)});
      }
    } else {
      out = SELVOR_TRY(reader_.read_value());
    }
    // The notes are set last because the branches above assign `out` as a whole and would wipe
    // them.
    JsonNotes &notes = out.edit_notes();
    notes.position = at;
    notes.comments_before = std::move(before);
    // What remains now stood after the last element or in an empty container. A scalar leaves the
    // list alone, so its parent can still claim the comment behind it.
    if (out.is_array() || out.is_object())
      notes.comments_at_end = take();
    return out;
  }

  std::string_view text_;
  JsonReader reader_;
  std::vector<JsonReader::Comment> comments_;
  std::size_t taken_ = 0;
  std::size_t counted_ = 0;
  TextPosition at_{1, 1};
};

} // namespace

JsonResult<JsonDocument> read_json_with_comments(std::string_view text) {
  // Comments are written back as they are, so they must be text too.
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t len = c < 0x80 ? 1 : utf8_sequence_length(text.substr(i));
    if (len == 0) {
      // The position is worked out only on failure, from the start of the text; columns count
      // bytes, not characters.
      TextPosition p{1, 1};
      for (std::size_t k = 0; k < i; ++k)
        p = text[k] == '\n' ? TextPosition{p.line + 1, 1} : TextPosition{p.line, p.column + 1};
      return std::unexpected(Error("invalid unicode code point", p));
    }
    i += len;
  }
  return CommentedBuilder(text).run();
}

} // namespace selvor
