#include "gui/qt/qt_text_system.h"

#include "gui/text/utf.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QTextLayout>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <span>
#include <thread>
#include <unordered_map>

namespace gui {

namespace {
// Not a static with a destructor: Qt makes its own statics (the font database, the font
// engines) after the application, so exit handlers would destroy them first and the
// application's destructor would then use them freed.
std::unique_ptr<QApplication> &qt_application() {
  static auto *app = new std::unique_ptr<QApplication>();
  return *app;
}

// Exit handlers run in the reverse order of their registration, Qt's statics among them.
// Registered again after each moment that makes some (the application, the first fonts, the
// first layout), the application is destroyed while everything it uses still lives, in a
// process that never shuts it down itself (the headless tests and tools).
void shut_down_at_exit() {
  std::atexit([] { shutdown_qt_application(); });
}

// Qt reads the font configuration (its files and the list of the system's fonts) when the first
// font is added, milliseconds the first frame waited for: a thread reads it while the
// application starts instead. Never destroyed, so one still running at exit ends nothing.
std::thread &font_configuration_reader() {
  static auto *reader = new std::thread();
  return *reader;
}

void start_reading_font_configuration() {
  // Qt's GUI library has mapped fontconfig already: looked up, never loaded here.
  void *fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (!fontconfig)
    return;
  auto *init = reinterpret_cast<int (*)()>(dlsym(fontconfig, "FcInit"));
  if (init && !font_configuration_reader().joinable())
    font_configuration_reader() = std::thread([init] { init(); });
}

void wait_for_font_configuration() {
  if (font_configuration_reader().joinable())
    font_configuration_reader().join();
}
} // namespace

void ensure_qt_application(bool offscreen) {
  if (QCoreApplication::instance())
    return;
  // The program's name comes from the first window's options (its app_id); until then Qt
  // gets a neutral one. The platform goes on the command line rather than into the
  // environment, so programs this one starts still get the user's display.
  static int argc = 1;
  static char name[] = "app";
  static char platform_flag[] = "-platform";
  static char platform_name[] = "offscreen";
  static char *argv[] = {name, nullptr, nullptr, nullptr};
  argc = 1;
  if (offscreen) {
    argv[argc++] = platform_flag;
    argv[argc++] = platform_name;
  }
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  start_reading_font_configuration();
  qt_application() = std::make_unique<QApplication>(argc, argv);
  shut_down_at_exit();
}

void shutdown_qt_application() {
  wait_for_font_configuration();
  qt_application().reset();
}

namespace {

QFont to_qfont(const Font &f, float px) {
  QFont font(QString::fromStdString(f.family));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
  if (std::fabs(px - std::round(px)) > 0.01f)
    font.setPointSizeF(px * 0.75); // fractional sizes, at 96 dpi
  font.setWeight(static_cast<QFont::Weight>(static_cast<int>(f.weight)));
  font.setItalic(f.style == FontStyle::italic);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  // A code face shows each character as typed: its ligatures and contextual forms would draw
  // "<!--" or "->" as arrows. Scripts that need shaping to be legible are still shaped.
  if (QFontInfo(font).fixedPitch())
    font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

QColor to_qcolor(const Hsla &c) {
  uint32_t v = c.to_rgba();
  return QColor(v >> 24, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
}

// What shapes and colours a layout, as the cache keeps it.
struct LayoutKey {
  std::string text;
  std::vector<TextRun> runs;
  TextParams params;
};
// The same over the caller's text and runs: a lookup copies nothing.
struct LayoutKeyView {
  std::string_view text;
  std::span<const TextRun> runs;
  const TextParams &params;
};

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}
std::uint64_t float_bits(float f) {
  if (f == 0)
    return 0; // -0 equals 0
  std::uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}
std::uint64_t colour_bits(const Hsla &c) {
  return mix(mix(mix(float_bits(c.h), float_bits(c.s)), float_bits(c.l)), float_bits(c.a));
}

bool same_params(const TextParams &a, const TextParams &b) {
  return a.font_size == b.font_size && a.line_height == b.line_height &&
         a.wrap_width == b.wrap_width && a.align == b.align && a.align_width == b.align_width;
}

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(const LayoutKeyView &k) const {
    std::uint64_t h = std::hash<std::string_view>{}(k.text);
    const TextParams &p = k.params;
    h = mix(h, float_bits(p.font_size));
    h = mix(h, float_bits(p.line_height));
    h = mix(h, p.wrap_width ? float_bits(*p.wrap_width) + 1 : 0);
    h = mix(h, p.align_width ? float_bits(*p.align_width) + 1 : 0);
    h = mix(h, static_cast<std::uint64_t>(p.align));
    for (const auto &r : k.runs) {
      h = mix(h, r.len);
      h = mix(h, std::hash<std::string_view>{}(r.font.family));
      h = mix(h, static_cast<std::uint64_t>(r.font.weight) * 4 +
                     static_cast<std::uint64_t>(r.font.style));
      h = mix(h, colour_bits(r.color));
      h = mix(h, r.background ? colour_bits(*r.background) + 1 : 0);
      h = mix(h, (r.underline ? 1U : 0U) | (r.strikethrough ? 2U : 0U));
    }
    return h;
  }
  std::size_t operator()(const LayoutKey &k) const {
    return (*this)(LayoutKeyView{k.text, k.runs, k.params});
  }
};

struct KeyEqual {
  using is_transparent = void;
  static LayoutKeyView view(const LayoutKey &k) { return {k.text, k.runs, k.params}; }
  static const LayoutKeyView &view(const LayoutKeyView &k) { return k; }
  template <class A, class B> bool operator()(const A &a, const B &b) const {
    const LayoutKeyView &x = view(a), &y = view(b);
    return x.text == y.text && same_params(x.params, y.params) &&
           std::ranges::equal(x.runs, y.runs);
  }
};

// The byte offset of every UTF-16 position of `text` (and of the end).
std::vector<size_t> utf16_byte_offsets(std::string_view text, qsizetype units) {
  std::vector<size_t> byte_at(static_cast<size_t>(units) + 1, text.size());
  size_t at = 0;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    size_t w = n == 4 ? 2 : 1;
    for (size_t k = 0; k < w && at + k < byte_at.size(); ++k)
      byte_at[at + k] = i;
    at += w;
    i += n;
  }
  return byte_at;
}

// A run that the layout's own font and the painter's pen draw as it is.
bool plain_run(const TextRun &r) { return !r.background && !r.underline && !r.strikethrough; }

// Each row's caret stops, read off the shaped lines: asked for by hit tests and carets only.
void fill_caret_stops(const TextLayout &laid, std::vector<TextLayout::Row> &rows) {
  const std::string &text = laid.text();
  const auto *ql = static_cast<const QTextLayout *>(laid.native_.get());
  const auto byte_at = utf16_byte_offsets(text, ql ? ql->text().size() : 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    auto &stops = rows[r].stops;
    if (!ql || static_cast<int>(r) >= ql->lineCount()) {
      stops.assign(1, {0, 0});
      continue;
    }
    const QTextLine line = ql->lineAt(static_cast<int>(r));
    const int s = line.textStart(), n = line.textLength();
    for (int pos = s;;) {
      stops.emplace_back(byte_at[static_cast<size_t>(pos)],
                         static_cast<float>(line.cursorToX(pos)));
      if (pos >= s + n)
        break;
      const int next = ql->nextCursorPosition(pos);
      if (next <= pos)
        break;
      pos = std::min(next, s + n);
    }
  }
}

} // namespace

struct QtTextSystem::Impl {
  // Layouts by everything that shapes them, each with the last frame that asked for it. A list
  // scrolled back and forth or a page shown again finds its texts shaped already.
  struct Cached {
    std::shared_ptr<const TextLayout> layout;
    std::uint64_t used = 0;
    std::list<const LayoutKey *>::iterator order;
  };
  std::unordered_map<LayoutKey, Cached, KeyHash, KeyEqual> layouts;
  // Keys from the most recently used to the least: a trim takes from the back, a few a frame.
  std::list<const LayoutKey *> recent;
  std::uint64_t frame = 0;
  // Fonts by family, weight, style and size: a styled line asks for one per run.
  std::unordered_map<std::string, QFont> fonts;
  const QFont &font(const Font &f, float px) {
    std::string key = f.family;
    key += '\0';
    const auto put = [&](const auto &v) {
      key.append(reinterpret_cast<const char *>(&v), sizeof v);
    };
    put(f.weight);
    put(f.style);
    put(px);
    auto it = fonts.find(key);
    if (it == fonts.end())
      it = fonts.emplace(std::move(key), to_qfont(f, px)).first;
    return it->second;
  }
  std::vector<std::string> families;
  std::vector<int> font_ids;
};

QtTextSystem::QtTextSystem() : impl_(std::make_unique<Impl>()) { ensure_qt_application(); }
// Fonts go while Qt is fully alive: removing them from the application's exit handlers
// touches font caches that are already gone.
namespace {
// Text systems that added fonts and still live.
int font_owners = 0;
} // namespace

QtTextSystem::~QtTextSystem() {
  if (impl_->font_ids.empty())
    return;
  for (int id : impl_->font_ids)
    QFontDatabase::removeApplicationFont(id);
  // Removed fonts keep their slots, and a process-wide application left to exit handlers would
  // then rebuild the font cache after Qt's thread storage is gone. Clear the slots while
  // everything still lives.
  if (--font_owners == 0)
    QFontDatabase::removeAllApplicationFonts();
}

std::expected<void, Error> QtTextSystem::add_fonts(const std::vector<std::string_view> &fonts) {
  return add_font_data(fonts, true);
}

// Qt keeps each font's bytes for as long as the font is registered: lasting bytes are kept
// where they lie, with no copy of megabytes on the heap.
std::expected<void, Error>
QtTextSystem::add_lasting_fonts(const std::vector<std::string_view> &fonts) {
  return add_font_data(fonts, false);
}

std::expected<void, Error> QtTextSystem::add_font_data(const std::vector<std::string_view> &fonts,
                                                       bool copy) {
  wait_for_font_configuration();
  std::vector<int> ids;
  for (auto bytes : fonts) {
    const auto size = static_cast<qsizetype>(bytes.size());
    int id = QFontDatabase::addApplicationFontFromData(
        copy ? QByteArray(bytes.data(), size) : QByteArray::fromRawData(bytes.data(), size));
    if (id < 0) {
      for (int added : ids)
        QFontDatabase::removeApplicationFont(added);
      return std::unexpected(Error{"A font could not be loaded."});
    }
    ids.push_back(id);
  }
  if (impl_->font_ids.empty() && !ids.empty())
    ++font_owners;
  impl_->font_ids.insert(impl_->font_ids.end(), ids.begin(), ids.end());
  for (int id : ids)
    for (auto &f : QFontDatabase::applicationFontFamilies(id)) {
      auto name = f.toStdString();
      if (std::find(impl_->families.begin(), impl_->families.end(), name) == impl_->families.end())
        impl_->families.push_back(name);
    }
  impl_->layouts.clear();
  impl_->recent.clear();
  impl_->fonts.clear();
  static const bool after_fonts = (shut_down_at_exit(), true);
  (void)after_fonts;
  return {};
}

std::vector<std::string> QtTextSystem::font_families() const { return impl_->families; }

void QtTextSystem::end_frame() {
  // Over the bound, the least recently used go; the last two frames' texts always stay.
  auto &layouts = impl_->layouts;
  auto &recent = impl_->recent;
  const std::uint64_t frame = impl_->frame++;
  while (layouts.size() > kept_layouts) {
    auto it = layouts.find(*recent.back());
    if (it->second.used + 1 >= frame)
      break;
    recent.pop_back();
    layouts.erase(it);
  }
}

std::size_t QtTextSystem::cached_layouts() const { return impl_->layouts.size(); }

namespace {

bool word_char(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_'; }

// Punctuation that belongs to what follows it (an opening bracket or quote) or to what comes
// before it (a closing one, a separator): a line does not end after the first or start with
// the second, so that `an("` and `object");` stay together.
bool opens(QChar c) {
  return c == u'(' || c == u'[' || c == u'{' || c == u'"' || c == u'\'' || c == u'`';
}
bool closes(QChar c) {
  return c == u')' || c == u']' || c == u'}' || c == u'"' || c == u'\'' || c == u'`' || c == u',' ||
         c == u';' || c == u':' || c == u'.';
}

// A run with no break opportunity (code such as `be.an("object")`, a long path) is cut
// wherever the width ends, often inside a word. Cut it instead after the last punctuation
// that fits, as an editor wraps code; a single word longer than the line still breaks.
void break_between_words(const QString &text, QTextLine &line) {
  const int start = line.textStart(), end = start + line.textLength();
  if (end >= text.size() || end <= start + 1)
    return;
  const bool inside_word = word_char(text[end - 1]) && word_char(text[end]);
  // A break the layout chose between punctuation (after `an("`, before `).`) moves too.
  const bool splits_pair = !text[end - 1].isSpace() && (opens(text[end - 1]) || closes(text[end]));
  if (!inside_word && !splits_pair)
    return;
  // First a place that keeps brackets and quotes with their words, else (inside a word only)
  // any punctuation.
  for (const bool keep_pairs : {true, false}) {
    if (!keep_pairs && !inside_word)
      return;
    for (int p = end - 1; p > start; --p) {
      if (text[p].isLowSurrogate() || text[p].isMark())
        continue;
      if ((!word_char(text[p - 1]) || !word_char(text[p])) &&
          (!keep_pairs || (!opens(text[p - 1]) && !closes(text[p])))) {
        line.setNumColumns(p - start);
        return;
      }
    }
  }
}

// A placeholder (`${name}` in a script, `{{name}}` in a template) reads as one word: a row does
// not end inside it, nor between its `$` and `{`, when the row can end before it. Brackets and
// quotes that open just before it stay with it.
void keep_placeholders_whole(const QString &text, QTextLine &line) {
  const int start = line.textStart(), end = start + line.textLength();
  if (end >= text.size() || end <= start + 1)
    return;
  int open = -1;
  bool doubled = false;
  for (int i = start; i < end; ++i) {
    const bool pair_opens = i + 1 < text.size() && text[i + 1] == u'{';
    if (open < 0 && pair_opens && (text[i] == u'$' || text[i] == u'{')) {
      open = i;
      doubled = text[i] == u'{';
      ++i;
    } else if (open >= 0 && text[i] == u'}') {
      if (!doubled)
        open = -1;
      else if (i + 1 < end && text[i + 1] == u'}') {
        open = -1;
        ++i;
      }
    }
  }
  // A `$` ending the row opens a placeholder on the next.
  if (open < 0 && text[end - 1] == u'$' && text[end] == u'{')
    open = end - 1;
  if (open <= start)
    return;
  int at = open;
  while (at - 1 > start && opens(text[at - 1]))
    --at;
  line.setNumColumns(at - start);
}

} // namespace

std::shared_ptr<const TextLayout> QtTextSystem::layout(std::string_view text,
                                                       const std::vector<TextRun> &runs,
                                                       const TextParams &params) {
  if (auto it = impl_->layouts.find(LayoutKeyView{text, runs, params});
      it != impl_->layouts.end()) {
    it->second.used = impl_->frame;
    impl_->recent.splice(impl_->recent.begin(), impl_->recent, it->second.order);
    return it->second.layout;
  }

  QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const auto byte_at = utf16_byte_offsets(text, qtext.size());

  Font base_font = runs.empty() ? Font{} : runs.front().font;
  auto ql = std::make_shared<QTextLayout>(qtext, impl_->font(base_font, params.font_size));
  QList<QTextLayout::FormatRange> formats;
  size_t at = 0;
  // One plain run needs no formats: the layout's font and the renderer's pen draw it.
  const bool plain = runs.size() == 1 && plain_run(runs.front());
  for (auto &r : plain ? std::span<const TextRun>() : std::span<const TextRun>(runs)) {
    if (at >= text.size())
      break;
    size_t end = std::min(text.size(), at + r.len);
    QTextLayout::FormatRange fr;
    fr.start = static_cast<int>(utf8_to_utf16_offset(text, at));
    fr.length = static_cast<int>(utf8_to_utf16_offset(text, end)) - fr.start;
    // The layout's own font needs no copy in the format: setting one writes every property.
    if (r.font != base_font)
      fr.format.setFont(impl_->font(r.font, params.font_size));
    fr.format.setForeground(to_qcolor(r.color));
    if (r.background)
      fr.format.setBackground(to_qcolor(*r.background));
    fr.format.setFontUnderline(r.underline);
    fr.format.setFontStrikeOut(r.strikethrough);
    formats.push_back(fr);
    at = end;
  }
  if (!formats.empty())
    ql->setFormats(formats);
  QTextOption option;
  option.setWrapMode(params.wrap_width ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                       : QTextOption::NoWrap);
  option.setAlignment(params.align == TextAlign::right    ? Qt::AlignRight
                      : params.align == TextAlign::center ? Qt::AlignHCenter
                                                          : Qt::AlignLeft);
  option.setUseDesignMetrics(true);
  ql->setTextOption(option);
  ql->setCacheEnabled(true);

  auto out = std::make_shared<TextLayout>();
  out->text_ = std::string(text);
  out->runs_ = runs;
  out->font_size_ = params.font_size;
  out->line_height_ = params.line_height;
  out->align_ = params.align;
  out->wrap_width_ = params.wrap_width;

  ql->beginLayout();
  float y = 0;
  float widest = 0;
  for (;;) {
    QTextLine line = ql->createLine();
    if (!line.isValid())
      break;
    if (params.wrap_width) {
      line.setLineWidth(std::max(0.f, *params.wrap_width));
      break_between_words(qtext, line);
      keep_placeholders_whole(qtext, line);
    } else if (params.align_width)
      line.setLineWidth(std::max(0.f, *params.align_width));
    else
      line.setLineWidth(1e7);
    // Centre the font's ascent + descent within the fixed line height.
    float extra = params.line_height - static_cast<float>(line.ascent() + line.descent());
    line.setPosition(QPointF(0, y + extra / 2));
    if (out->ascent_ == 0)
      out->ascent_ = static_cast<float>(line.ascent()) + extra / 2;
    TextLayout::Row row;
    int s = line.textStart(), n = line.textLength();
    row.start = byte_at[static_cast<size_t>(s)];
    row.end = byte_at[static_cast<size_t>(s) + static_cast<size_t>(n)];
    row.width = static_cast<float>(line.naturalTextWidth());
    widest = std::max(widest, row.width);
    out->rows_.push_back(std::move(row));
    y += params.line_height;
  }
  ql->endLayout();
  if (out->rows_.empty())
    out->rows_.emplace_back();
  out->width_ = widest;
  out->native_ = std::shared_ptr<const void>(ql, ql.get());
  out->fill_stops_ = fill_caret_stops;
  const auto entry =
      impl_->layouts
          .emplace(LayoutKey{std::string(text), runs, params}, Impl::Cached{out, impl_->frame, {}})
          .first;
  impl_->recent.push_front(&entry->first);
  entry->second.order = impl_->recent.begin();
  static const bool after_layout = (shut_down_at_exit(), true);
  (void)after_layout;
  return out;
}

std::vector<std::uint32_t> glyphs_of(const TextLayout &laid) {
  std::vector<std::uint32_t> out;
  const auto *ql = static_cast<const QTextLayout *>(laid.native_.get());
  for (const QGlyphRun &run : ql->glyphRuns())
    for (quint32 g : run.glyphIndexes())
      out.push_back(g);
  return out;
}

} // namespace gui
