// `window run`: drives the real window through the steps of a scenario file.
#include "probe.h"
#include "window_common.h"

#include "app/asset_source.h"
#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/startup/run_startup.h"
#include "core/unix_socket/askpass_server.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "gui/keymap/keystroke.h"
#include "gui/qt/qt_platform.h"
#include "gui/scene/scene.h"
#include "gui/text/text_layout.h"
#include "gui/window/input_handler.h"
#include "gui/window/window.h"
#include "keymap/app_actions.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The first shown element whose id begins with `prefix` (an id made at run time).
const gui::ElementRecord *shown_with_prefix(const gui::Window &w, const std::string &prefix) {
  for (const auto &e : w.elements())
    if (e.visible && e.id.starts_with(prefix))
      return &e;
  return nullptr;
}

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char *usage_text =
    "usage: selvor-probe window run SCENARIO.json --data DIR --shots OUTDIR [--size WxH] "
    "[--var NAME=VALUE]...\n";

using Answer = std::optional<std::vector<std::string>>;

// The platform with the file dialogs answered from the scenario: a dialog nobody answered is
// cancelled and named in the failing step.
class AnsweredDialogs final : public gui::Platform {
public:
  explicit AnsweredDialogs(gui::Platform &inner) : inner_(inner) {}

  std::deque<Answer> answers;
  std::vector<std::string> unanswered;

  const gui::Clock &clock() const override { return inner_.clock(); }
  gui::ForegroundExecutor &foreground() override { return inner_.foreground(); }
  gui::BackgroundExecutor &background() override { return inner_.background(); }
  gui::TextSystem &text_system() override { return inner_.text_system(); }
  void set_asset_source(std::shared_ptr<const gui::AssetSource> assets) override {
    inner_.set_asset_source(std::move(assets));
  }
  const gui::AssetSource *asset_source() const override { return inner_.asset_source(); }
  std::expected<std::unique_ptr<gui::PlatformWindow>, gui::Error>
  open_window(const gui::WindowOptions &options) override {
    return inner_.open_window(options);
  }
  std::optional<gui::Bounds> primary_display_bounds() const override {
    return inner_.primary_display_bounds();
  }
  void write_to_clipboard(const std::string &text) override { inner_.write_to_clipboard(text); }
  std::optional<gui::ClipboardItem> read_from_clipboard() const override {
    return inner_.read_from_clipboard();
  }
  // Nothing leaves the test: a browser or file manager is only recorded.
  bool open_url(const std::string &url) override {
    opened.push_back(url);
    return true;
  }
  void reveal_path(const std::string &path) override { opened.push_back(path); }
  void beep() override {}
  gui::Task<Answer> prompt_for_paths(const gui::PathPromptOptions &options) override {
    return gui::ready_task(next_answer(options.prompt));
  }
  gui::Task<std::optional<std::string>> prompt_for_new_path(const std::string &,
                                                            const std::string &name) override {
    auto answer = next_answer("Save " + name);
    if (!answer || answer->empty())
      return gui::ready_task(std::optional<std::string>());
    return gui::ready_task(std::optional<std::string>(answer->front()));
  }
  void decode(gui::ImageData &image) override { inner_.decode(image); }
  int run(std::function<void()> on_launched) override { return inner_.run(std::move(on_launched)); }
  void quit() override { inner_.quit(); }
  void restart_after_exit(const std::string &) override {}

  std::vector<std::string> opened;

private:
  Answer next_answer(const std::string &prompt) {
    if (answers.empty()) {
      unanswered.push_back(prompt.empty() ? "a file dialog" : prompt);
      return std::nullopt;
    }
    Answer a = std::move(answers.front());
    answers.pop_front();
    return a;
  }

  gui::Platform &inner_;
};

std::string replace_all(std::string s, const std::string &from, const std::string &to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Every string of the scenario with ${NAME} replaced by its value.
void substitute(json &j, const std::map<std::string, std::string> &vars) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    for (auto &[name, value] : vars) {
      std::string placeholder = "${";
      placeholder += name;
      placeholder += '}';
      s = replace_all(s, placeholder, value);
    }
    j = s;
  } else if (j.is_array() || j.is_object()) {
    for (auto &item : j)
      substitute(item, vars);
  }
}

constexpr std::array<std::string_view, 23> actions{
    "idle",          "click",         "double_click", "right_click", "type_at_once", "type",
    "keys",          "answer_dialog", "wait_for",     "expect",      "expect_file",  "restart",
    "pause",         "scroll",        "check_layout", "hover",       "resize",       "clipboard",
    "files_changed", "drag",          "quit",         "press_keys",  "tab_to"};

std::string action_of(const json &step) {
  for (auto a : actions)
    if (step.contains(std::string(a)))
      return std::string(a);
  return {};
}

std::string step_label(const json &step, size_t number) {
  if (step.contains("name") && step["name"].is_string())
    return step["name"].get<std::string>();
  std::string action = action_of(step);
  const json &v = step[action];
  if (v.is_string())
    return action + " " + v.get<std::string>();
  return action.empty() ? "step " + std::to_string(number) : action;
}

std::string read_file(const fs::path &p, bool &ok) {
  std::ifstream in(p, std::ios::binary);
  ok = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files of a git working copy that differ from its last commit, untracked ones one by
// one. Git runs without a shell: the path comes from the scenario.
std::optional<std::vector<std::string>> changed_files(const std::string &repo) {
  int out[2];
  if (pipe(out) != 0)
    return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argv_text{"git",         "-C", repo,           "status",
                                     "--porcelain", "-z", "--no-renames", "--untracked-files=all"};
  std::vector<char *> argv;
  for (auto &a : argv_text)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; spawned == 0 && (n = read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return std::nullopt;
  // Each entry is "XY path" ended by a NUL.
  std::vector<std::string> files;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos)
      end = text.size();
    if (end - at > 3)
      files.push_back(text.substr(at + 3, end - at - 3));
    at = end + 1;
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Empty when the copy's changed files are those the step names ("only": paths, a path ending
// in "/" standing for every file below it, each matching one at least; or "none": true).
std::string check_files_changed(const json &v) {
  const std::string repo = v["repo"].get<std::string>();
  auto files = changed_files(repo);
  if (!files)
    return "git status failed in " + repo;
  std::vector<std::string> wanted;
  if (v.contains("only"))
    wanted = v["only"].get<std::vector<std::string>>();
  else if (!v.value("none", false))
    return "the step names neither \"only\" nor \"none\"";
  auto listed = [](const std::vector<std::string> &paths) {
    std::string out;
    for (const auto &p : paths)
      out += (out.empty() ? "" : ", ") + p;
    return out.empty() ? std::string("nothing") : out;
  };
  auto covers = [](const std::string &pattern, const std::string &file) {
    return pattern.ends_with('/') ? file.starts_with(pattern) : file == pattern;
  };
  if (wanted.empty() && !files->empty())
    return "changed " + listed(*files) + ", where nothing was to change";
  for (const auto &f : *files)
    if (std::none_of(wanted.begin(), wanted.end(),
                     [&](const std::string &p) { return covers(p, f); }))
      return "changed " + listed(*files) + ", not only " + listed(wanted);
  for (const auto &p : wanted)
    if (std::none_of(files->begin(), files->end(),
                     [&](const std::string &f) { return covers(p, f); }))
      return "changed " + listed(*files) + ", without " + p;
  return {};
}

// What a condition found: empty when it holds, else why not.
std::string check_condition(gui::Window &w, const json &c) {
  auto text_test = [&](const std::string &actual, const std::string &where) -> std::string {
    if (c.contains("text") && actual != c["text"].get<std::string>())
      return where + " reads \"" + actual + "\", not \"" + c["text"].get<std::string>() + "\"";
    if (c.contains("contains") &&
        actual.find(c["contains"].get<std::string>()) == std::string::npos)
      return where + " reads \"" + actual + "\", without \"" + c["contains"].get<std::string>() +
             "\"";
    if (c.contains("lacks") && actual.find(c["lacks"].get<std::string>()) != std::string::npos)
      return where + " reads \"" + actual + "\", with \"" + c["lacks"].get<std::string>() + "\"";
    return {};
  };
  if (c.contains("status")) {
    auto *bar = probe::find_element(w, "status-bar");
    std::string text = bar ? bar->text : "";
    if (text.find(c["status"].get<std::string>()) == std::string::npos)
      return "the status bar reads \"" + text + "\", without \"" + c["status"].get<std::string>() +
             "\"";
    return {};
  }
  // The control the keyboard is on, its ring drawn in the focused border's colour; a text field
  // takes the keyboard with the window's focus in its input.
  // {"keyboard_on_prefix"}: an element whose id begins so (an id made at run time).
  if (c.contains("keyboard_on") || c.contains("keyboard_on_prefix")) {
    const bool prefix = c.contains("keyboard_on_prefix");
    const std::string id = c[prefix ? "keyboard_on_prefix" : "keyboard_on"].get<std::string>();
    const auto at = w.keyboard_stop();
    const gui::HitboxId hitbox = at ? w.keyboard_stops()[*at].hitbox : gui::no_hitbox;
    std::string on = "nothing";
    bool found = false;
    for (const auto &e : w.elements())
      if (hitbox != gui::no_hitbox && e.hitbox == hitbox) {
        on = e.id_path;
        found = prefix ? e.id.starts_with(id)
                       : on == id || on.ends_with("/" + id) ||
                             on.find("/" + id + "/") != std::string::npos;
      }
    if (!found)
      return "the keyboard is on " + on + ", not " + id;
    if (at && w.keyboard_stops()[*at].role != gui::AccessRole::text_field) {
      bool ringed = false;
      for (const gui::QuadPrimitive *q : w.scene().all<gui::QuadPrimitive>())
        ringed = ringed || (q->border_widths.top >= 2 && q->border_color == w.focus_ring_color() &&
                            q->bounds.contains(w.keyboard_stops()[*at].visible.center()));
      if (!ringed)
        return "the keyboard is on " + id + " with no ring drawn";
    }
    return {};
  }
  if (c.contains("absent")) {
    if (probe::find_element(w, c["absent"].get<std::string>()))
      return "element " + c["absent"].get<std::string>() + " is shown";
    return {};
  }
  if (c.contains("element")) {
    std::string id = c["element"].get<std::string>();
    auto *r = probe::find_element(w, id);
    if (!r)
      return "no element with id " + id;
    const float h = r->bounds.size.height;
    if (c.contains("max_height") && h > c["max_height"].get<float>())
      return "element " + id + " is " + fmt::format("{:g}", h) + " px high, more than " +
             fmt::format("{:g}", c["max_height"].get<float>());
    if (c.contains("min_height") && h < c["min_height"].get<float>())
      return "element " + id + " is " + fmt::format("{:g}", h) + " px high, less than " +
             fmt::format("{:g}", c["min_height"].get<float>());
    const float wd = r->bounds.size.width;
    if (c.contains("min_width") && wd < c["min_width"].get<float>())
      return "element " + id + " is " + fmt::format("{:g}", wd) + " px wide, less than " +
             fmt::format("{:g}", c["min_width"].get<float>());
    // A field inside the element holding exactly this text draws it from its first character:
    // not scrolled along as if the text were longer.
    if (c.contains("shown_from_start")) {
      const std::string want = c["shown_from_start"].get<std::string>();
      const gui::Bounds &row = r->bounds;
      const gui::ElementRecord *field = nullptr;
      for (const auto &e : w.elements())
        if (e.text == want && !e.id.empty() && e.id != id && row.contains(e.bounds.center()) &&
            (!field || e.bounds.size.width < field->bounds.size.width))
          field = &e;
      if (!field)
        return "element " + id + " holds no field reading \"" + want + "\"";
      for (const gui::TextPrimitive *t : w.scene().all<gui::TextPrimitive>())
        if (t->layout && t->layout->text() == want &&
            field->bounds.contains({field->bounds.center().x, t->origin.y + 1}) &&
            t->origin.x < field->bounds.left() - 0.5f)
          return fmt::format("the field {} draws \"{}\" from x {:g}, left of its edge at {:g}",
                             field->id, want, t->origin.x, field->bounds.left());
    }
    // No text drawn inside the element was cut short with "…".
    if (c.contains("uncut") && c["uncut"].get<bool>()) {
      const gui::Bounds &b = r->bounds;
      for (const gui::TextPrimitive *t : w.scene().all<gui::TextPrimitive>()) {
        if (!t->layout || !b.contains(t->origin))
          continue;
        const std::string &drawn = t->layout->text();
        if (drawn.ends_with("\u2026") && r->text.find(drawn) == std::string::npos)
          return fmt::format("element {} draws \"{}\" cut short", id, drawn);
      }
    }
    // Pairs of texts drawn inside the element in one colour ("same": true) or in two: how
    // the first character of each is coloured.
    if (c.contains("colours")) {
      auto colour_of = [&](const std::string &want) -> std::optional<gui::Hsla> {
        for (const gui::TextPrimitive *t : w.scene().all<gui::TextPrimitive>()) {
          if (!t->layout || !r->bounds.contains(t->origin))
            continue;
          size_t at = t->layout->text().find(want), end = 0;
          if (at == std::string::npos)
            continue;
          for (const gui::TextRun &run : t->layout->runs()) {
            end += run.len;
            if (end > at)
              return run.color;
          }
        }
        return std::nullopt;
      };
      for (const json &pair : c["colours"]) {
        const std::string a = pair["a"].get<std::string>(), b = pair["b"].get<std::string>();
        auto ca = colour_of(a), cb = colour_of(b);
        if (!ca || !cb)
          return "element " + id + " draws no \"" + (ca ? b : a) + "\"";
        const bool same = pair.value("same", true);
        if ((ca->to_rgba() == cb->to_rgba()) != same)
          return fmt::format("element {} draws \"{}\" in #{:08x} and \"{}\" in #{:08x}", id, a,
                             ca->to_rgba(), b, cb->to_rgba());
      }
      return {};
    }
    // Some text drawn inside the element holds this, as cut to fit ("…" and all).
    if (c.contains("draws")) {
      const std::string want = c["draws"].get<std::string>();
      std::string seen;
      for (const gui::TextPrimitive *t : w.scene().all<gui::TextPrimitive>()) {
        if (!t->layout || !r->bounds.contains(t->origin))
          continue;
        if (t->layout->text().find(want) != std::string::npos)
          return {};
        seen += (seen.empty() ? "\"" : ", \"") + t->layout->text() + "\"";
      }
      return "element " + id + " draws " + (seen.empty() ? "no text" : seen) + ", not \"" + want +
             "\"";
    }
    // Drawn beside another element, not under or over it.
    if (c.contains("clear_of")) {
      std::string other = c["clear_of"].get<std::string>();
      auto *o = probe::find_element(w, other);
      if (!o)
        return "no element with id " + other;
      const gui::Bounds &a = r->bounds, &b = o->bounds;
      if (a.left() < b.right() - 0.5f && b.left() < a.right() - 0.5f &&
          a.top() < b.bottom() - 0.5f && b.top() < a.bottom() - 0.5f)
        return fmt::format("element {} at [{:g}, {:g}, {:g}, {:g}] overlaps {} at [{:g}, {:g}, "
                           "{:g}, {:g}]",
                           id, a.left(), a.top(), a.size.width, a.size.height, other, b.left(),
                           b.top(), b.size.width, b.size.height);
    }
    // A text drawn inside the element from its start to its end, not cut by the element's
    // edges (a field clips what does not fit rather than ending it in "…").
    if (c.contains("shows_whole")) {
      const std::string want = c["shows_whole"].get<std::string>();
      const gui::Bounds &b = r->bounds;
      bool seen = false;
      for (const gui::TextPrimitive *t : w.scene().all<gui::TextPrimitive>()) {
        if (!t->layout || t->layout->text() != want || !b.contains({b.center().x, t->origin.y + 1}))
          continue;
        seen = true;
        const float right = t->origin.x + t->layout->width();
        if (t->origin.x < b.left() - 0.5f || right > b.right() + 0.5f)
          return fmt::format("element {} at [{:g}, {:g}] cuts \"{}\", drawn from {:g} to {:g}", id,
                             b.left(), b.right(), want, t->origin.x, right);
      }
      if (!seen)
        return "element " + id + " draws no \"" + want + "\"";
    }
    // A scrolling row whose left edge cuts none of its items (those whose ids begin so): the
    // first one in view is shown whole, not as a sliver.
    if (c.contains("cuts_no_item")) {
      const std::string prefix = c["cuts_no_item"].get<std::string>();
      const gui::Bounds &row = r->bounds;
      for (const auto &e : w.elements()) {
        const gui::Bounds &b = e.bounds;
        if (!e.visible || !e.id.starts_with(prefix) || b.center().y < row.top() ||
            b.center().y > row.bottom())
          continue;
        if (b.left() < row.left() - 0.5f && b.right() > row.left() + 0.5f)
          return fmt::format("element {} at [{:g}, {:g}] is cut by the left edge of {} at {:g}",
                             e.id, b.left(), b.size.width, id, row.left());
      }
    }
    // Shown whole inside another element (or the window), not cut off or scrolled away.
    if (c.contains("inside")) {
      std::string outer = c["inside"].get<std::string>();
      gui::Bounds room{{0, 0}, w.viewport_size()};
      if (outer != "window") {
        auto *o = probe::find_element(w, outer);
        if (!o)
          return "no element with id " + outer;
        room = o->bounds;
      }
      const gui::Bounds &b = r->bounds;
      if (b.left() < room.left() - 0.5f || b.top() < room.top() - 0.5f ||
          b.right() > room.right() + 0.5f || b.bottom() > room.bottom() + 0.5f)
        return fmt::format("element {} at [{:g}, {:g}, {:g}, {:g}] is not inside {} at [{:g}, "
                           "{:g}, {:g}, {:g}]",
                           id, b.left(), b.top(), b.size.width, b.size.height, outer, room.left(),
                           room.top(), room.size.width, room.size.height);
    }
    return text_test(r->text, "element " + id);
  }
  // {"folder", "entries"}: how many entries the folder holds, none when it is not there.
  if (c.contains("folder")) {
    const fs::path folder = c["folder"].get<std::string>();
    std::error_code ec;
    long entries = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      ++entries;
    const long wanted = c.value("entries", 0L);
    if (entries != wanted)
      return fmt::format("{} holds {} entries, not {}", folder.string(), entries, wanted);
    return {};
  }
  if (c.contains("file")) {
    bool ok = false;
    std::string text = read_file(c["file"].get<std::string>(), ok);
    if (!ok)
      return "could not read " + c["file"].get<std::string>();
    return text_test(text, c["file"].get<std::string>());
  }
  return "the condition names no status, element, absent, folder or file";
}

// The key presses that type `text`, one per character.
std::vector<gui::Keystroke> typed_keys(const std::string &text) {
  std::vector<gui::Keystroke> out;
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::string ch = text.substr(i, n);
    i += n;
    gui::Keystroke k;
    k.key_char = ch;
    if (ch == " ")
      k.key = "space";
    else if (n == 1 && std::isupper(lead)) {
      k.key = std::string(1, static_cast<char>(std::tolower(lead)));
      k.modifiers.shift = true;
    } else
      k.key = ch;
    out.push_back(std::move(k));
  }
  return out;
}

double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Outcome {
  bool failed = false;
  bool restart = false;
  size_t next = 0;       // the step to go on with after a restart
  int failed_checks = 0; // layout checks that found faults and went on
};

// One start of the program: runs steps from `first` until the end, a restart or a failure.
class Life {
public:
  Life(const json &steps, size_t first, const fs::path &data, const fs::path &shots,
       std::optional<gui::Size> size)
      : steps_(steps), index_(first), data_(data), shots_(shots), size_(size) {}

  Outcome run() {
    gui::QtPlatform qt;
    qt.set_asset_source(std::make_shared<selvor::EmbeddedAssetSource>());
    AnsweredDialogs platform(qt);
    platform_ = &platform;
    gui::App app(platform);
    app_ = &app;
    selvor::StartupOptions options;
    options.services = selvor::default_app_services();
    options.data_folder = data_;
    options.on_window_opened = [this](gui::WindowId id, const gui::Entity<selvor::SelvorApp> &) {
      window_ = id;
      if (auto w = window())
        if (size_)
          w->platform_window().request_size(*size_);
      // Give the window time to be mapped and drawn at its size.
      after(400ms, [this] { settle(0, [this] { step(); }); });
    };
    // The window must appear at all.
    after(30s, [this] {
      if (!window_)
        fail("start", "the main window did not open");
    });
    platform.run([&] { selvor::on_app_launched(app, std::move(options)); });
    app_ = nullptr;
    platform_ = nullptr;
    return outcome_;
  }

private:
  gui::Window *window() {
    if (!window_ || !app_)
      return nullptr;
    auto w = app_->window(*window_);
    return w ? *w : nullptr;
  }

  void after(std::chrono::milliseconds ms, std::function<void()> fn) {
    auto &fg = app_->foreground();
    fg.post_at(fg.now() + ms, std::move(fn));
  }

  // How late a tick came is how long the main thread was busy: stalls are measured in the
  // settling after each step too, so that one ending before the wait that follows still counts.
  void tick(std::function<void()> fn) {
    const gui::Instant scheduled = app_->foreground().now();
    after(50ms, [this, scheduled, fn = std::move(fn)] {
      longest_gap_ = std::max(longest_gap_, app_->foreground().now() - scheduled);
      fn();
    });
  }

  // Waits until the window has drawn and asks for no further frame.
  void settle(int tries, const std::function<void()> &then) {
    tick([this, tries, then] {
      auto *w = window();
      if (!w)
        return fail(current_label(), "the window is gone");
      bool pending = w->frame_requested() || w->frame_count() == 0;
      if (pending && tries < 100)
        return settle(tries + 1, then);
      then();
    });
  }

  std::string current_label() const { return step_label(steps_[index_], index_ + 1); }

  void report_ok() {
    const json &s = steps_[index_];
    if (s.contains("wait_for") && s["wait_for"].contains("max_stall_ms"))
      std::printf("step %zu %s: ok (longest stall %lld ms)\n", index_ + 1, current_label().c_str(),
                  static_cast<long long>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(checked_gap_).count()));
    else
      std::printf("step %zu %s: ok\n", index_ + 1, current_label().c_str());
  }

  void fail(const std::string &label, const std::string &why) {
    if (done_)
      return;
    done_ = true;
    std::printf("step %zu %s: failed: %s\n", index_ + 1, label.c_str(), why.c_str());
    std::fflush(stdout);
    outcome_.failed = true;
    // The state reached so far is left on the screen.
    if (auto *w = window())
      (void)probe::save_window_png(*w, *platform_, (shots_ / "failed.png").string());
    app_->quit();
  }

  // The step is done: its screenshot when it has a name, then the next step.
  void finish_step() {
    if (!platform_->unanswered.empty()) {
      std::string asked = platform_->unanswered.front();
      platform_->unanswered.clear();
      return fail(current_label(), "the window asked \"" + asked + "\" and no answer was given");
    }
    settle(0, [this] {
      if (done_)
        return;
      const json &s = steps_[index_];
      if (s.contains("name")) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%02zu-", index_ + 1);
        auto path = shots_ / (prefix + s["name"].get<std::string>() + ".png");
        auto *w = window();
        if (!w || !probe::save_window_png(*w, *platform_, path.string()))
          return fail(current_label(), "could not write " + path.string());
      }
      report_ok();
      ++index_;
      step();
    });
  }

  // A step whose value is not of the kind its action reads fails with the reason, rather than
  // ending the probe.
  void step() {
    try {
      run_step();
    } catch (const json::exception &e) {
      fail(current_label(),
           std::string("the step is not written as its action reads it: ") + e.what());
    }
  }

  void run_step() {
    if (done_)
      return;
    if (index_ >= steps_.size()) {
      done_ = true;
      outcome_.next = index_;
      std::fflush(stdout);
      app_->quit();
      return;
    }
    auto *w = window();
    if (!w)
      return fail(current_label(), "the window is gone");
    const json &s = steps_[index_];
    std::string action = action_of(s);
    std::string label = current_label();
    const json &v = action.empty() ? s : s[action];
    // A wait's stalls count from the step that set off what it waits for.
    if (action != "wait_for")
      longest_gap_ = {};
    w->draw();
    if (action == "click" || action == "double_click" || action == "right_click") {
      // An element's id presses its centre; {"element", "x", "y"} a point from its top left;
      // {"prefix"} the first element whose id begins so (an id made at run time); "ctrl": true
      // holds Ctrl down over the click.
      const gui::ElementRecord *r = nullptr;
      if (v.is_object() && v.contains("prefix")) {
        const std::string prefix = v["prefix"].get<std::string>();
        r = shown_with_prefix(*w, prefix);
        if (!r)
          return fail(label, "no element with an id beginning " + prefix);
      } else {
        const std::string id =
            v.is_object() ? v["element"].get<std::string>() : v.get<std::string>();
        r = probe::find_element(*w, id);
        if (!r)
          return fail(label, "no element with id " + id);
      }
      gui::Point at = r->bounds.center();
      if (v.is_object())
        at = {r->bounds.origin.x + v.value("x", 0.0f), r->bounds.origin.y + v.value("y", 0.0f)};
      gui::Modifiers held;
      held.control = v.is_object() && v.value("ctrl", false);
      probe::click_at(*w, at,
                      action == "right_click" ? gui::MouseButton::right : gui::MouseButton::left,
                      action == "double_click" ? 2 : 1, held);
    } else if (action == "drag") {
      // As a hand drags: the left button down on "from", "moves" steps toward the centre of
      // "to" with the button held and a frame after each, then the release there.
      auto *from = probe::find_element(*w, v["from"].get<std::string>());
      auto *to = probe::find_element(*w, v["to"].get<std::string>());
      if (!from || !to)
        return fail(label, "no element with id " + v[from ? "to" : "from"].get<std::string>());
      const gui::Point a = from->bounds.center(), b = to->bounds.center();
      w->dispatch(gui::MouseMoveEvent{a, std::nullopt, {}});
      w->dispatch(gui::MouseDownEvent{gui::MouseButton::left, a, {}, 1});
      w->refresh();
      return drag_moves(a, b, 1, std::max(1, v.value("moves", 6)));
    } else if (action == "hover") {
      // The pointer comes to rest over the element's centre; {"prefix"}: over the first shown
      // element whose id begins so (an id made at run time).
      const gui::ElementRecord *r = nullptr;
      if (v.is_object()) {
        const std::string prefix = v["prefix"].get<std::string>();
        r = shown_with_prefix(*w, prefix);
        if (!r)
          return fail(label, "no element with an id beginning " + prefix);
      } else {
        r = probe::find_element(*w, v.get<std::string>());
        if (!r)
          return fail(label, "no element with id " + v.get<std::string>());
      }
      w->dispatch(gui::MouseMoveEvent{r->bounds.center(), std::nullopt, {}});
    } else if (action == "scroll") {
      auto *r = probe::find_element(*w, v["element"].get<std::string>());
      if (!r)
        return fail(label, "no element with id " + v["element"].get<std::string>());
      w->dispatch(gui::ScrollWheelEvent{
          r->bounds.center(), {v.value("dx", 0.0f), v.value("dy", 0.0f)}, {}});
    } else if (action == "type") {
      // As a person types: each key, then the frame it brings, before the next key.
      return type_keys(typed_keys(v.get<std::string>()), 0);
    } else if (action == "type_at_once") {
      // Every key between two frames: only where a person's typing cannot be had key by key.
      for (auto &k : typed_keys(v.get<std::string>()))
        w->dispatch(gui::KeyDownEvent{k, false});
    } else if (action == "files_changed") {
      if (auto why = check_files_changed(v); !why.empty())
        return fail(label, why);
    } else if (action == "keys") {
      auto parsed = gui::parse_keystrokes(v.get<std::string>());
      if (!parsed)
        return fail(label, parsed.error().message);
      for (auto &k : *parsed)
        w->dispatch(gui::KeyDownEvent{k, false});
    } else if (action == "press_keys") {
      // Keys as a person presses them: a frame after each.
      auto parsed = gui::parse_keystrokes(v.get<std::string>());
      if (!parsed)
        return fail(label, parsed.error().message);
      return type_keys(std::move(*parsed), 0);
    } else if (action == "tab_to") {
      // Tab (Shift+Tab with "back"), a frame after each, until the keyboard is on the element.
      json on = {{"keyboard_on", v.is_object() ? v.value("element", "") : v.get<std::string>()}};
      if (v.is_object() && v.contains("prefix"))
        on = {{"keyboard_on_prefix", v["prefix"].get<std::string>()}};
      return tab_to(std::move(on), v.is_object() && v.value("back", false), 0);
    } else if (action == "clipboard") {
      // What the next paste takes.
      platform_->write_to_clipboard(v.get<std::string>());
    } else if (action == "answer_dialog") {
      if (v.is_null())
        platform_->answers.push_back(std::nullopt);
      else
        platform_->answers.push_back(v.is_array() ? v.get<std::vector<std::string>>()
                                                  : std::vector{v.get<std::string>()});
    } else if (action == "expect" || action == "expect_file") {
      json c = v;
      if (action == "expect_file" && c.is_object() && c.contains("path"))
        c["file"] = c["path"];
      if (auto why = check_condition(*w, c); !why.empty())
        return fail(label, why);
    } else if (action == "check_layout") {
      // Every fault is named; the step fails on any.
      auto faults = probe::layout_faults(*w);
      for (auto &f : faults)
        std::printf("  %s\n", f.c_str());
      // A sweep names the faults of every case, then fails at its end.
      if (!faults.empty() && v.is_object() && v.value("go_on", false)) {
        std::printf("step %zu %s: %zu layout faults, going on\n", index_ + 1, label.c_str(),
                    faults.size());
        (void)probe::save_window_png(
            *w, *platform_, (shots_ / fmt::format("failed-{:02}.png", index_ + 1)).string());
        ++outcome_.failed_checks;
        w->refresh();
        return settle(0, [this] {
          ++index_;
          step();
        });
      }
      if (!faults.empty())
        return fail(label, std::to_string(faults.size()) + " layout faults");
    } else if (action == "resize") {
      // The same window at another size: one start serves a sweep of sizes.
      float width = 0, height = 0;
      if (std::sscanf(v.get<std::string>().c_str(), "%fx%f", &width, &height) != 2 || width <= 0 ||
          height <= 0)
        return fail(label, "a size is written WIDTHxHEIGHT");
      w->platform_window().request_size(gui::Size{width, height});
      return wait_for_size(gui::Size{width, height}, app_->foreground().now() + 5s);
    } else if (action == "wait_for") {
      auto limit = std::chrono::milliseconds(v.value("timeout_ms", 15000));
      return poll(app_->foreground().now() + limit);
    } else if (action == "idle") {
      // Processor time and frames while nothing happens, within the limits given.
      const auto frames = w->frame_count();
      const double cpu = process_cpu_ms();
      return after(std::chrono::milliseconds(v.value("ms", 3000)), [this, frames, cpu, v] {
        auto *w = window();
        if (!w)
          return fail(current_label(), "the window is gone");
        const auto drawn = w->frame_count() - frames;
        const double spent = process_cpu_ms() - cpu;
        std::printf("  idle: %llu frames, %.0f ms of processor time\n",
                    static_cast<unsigned long long>(drawn), spent);
        if (v.contains("max_cpu_ms") && spent > v["max_cpu_ms"].get<double>())
          return fail(current_label(), "the idle window spent " +
                                           std::to_string(static_cast<long long>(spent)) +
                                           " ms of processor time");
        if (v.contains("max_frames") && drawn > v["max_frames"].get<unsigned long long>())
          return fail(current_label(), "the idle window drew " + std::to_string(drawn) + " frames");
        finish_step();
      });
    } else if (action == "pause") {
      w->refresh();
      return after(std::chrono::milliseconds(v.get<int>()), [this] { finish_step(); });
    } else if (action == "quit") {
      // The program's end as a user or the system asks for it, the scenario's last step: the
      // test reads what it left on disk. "ctrl-q", "close" (the window's close button) or
      // "sigterm" (sent to this process, as a logout does).
      const std::string way = v.get<std::string>();
      auto *close = probe::find_element(*w, "close");
      if (way != "ctrl-q" && way != "sigterm" && !(way == "close" && close))
        return fail(label, "no way to quit named \"" + way + "\"");
      report_ok();
      done_ = true;
      outcome_.next = steps_.size();
      if (way == "ctrl-q") {
        auto keys = gui::parse_keystrokes("ctrl-q");
        for (auto &k : *keys)
          w->dispatch(gui::KeyDownEvent{k, false});
      } else if (way == "close") {
        probe::click_at(*w, close->bounds.center());
      } else {
        ::kill(::getpid(), SIGTERM);
      }
      after(20s, [this] {
        outcome_.failed = true;
        std::printf("step %zu quit: failed: the program did not quit\n", index_ + 1);
        platform_->quit();
      });
      return;
    } else if (action == "restart") {
      // As a user quits: the window's close button, or the keys given as {"keys": ...}, then
      // the program's own quit path.
      auto *close = probe::find_element(*w, "close");
      std::optional<std::vector<gui::Keystroke>> quit_keys;
      if (v.is_object() && v.contains("keys")) {
        auto parsed = gui::parse_keystrokes(v["keys"].get<std::string>());
        if (!parsed)
          return fail(label, parsed.error().message);
        quit_keys = *parsed;
      } else if (!close) {
        return fail(label, "no close button to quit with");
      }
      report_ok();
      done_ = true;
      outcome_.restart = true;
      outcome_.next = index_ + 1;
      if (quit_keys)
        for (auto &k : *quit_keys)
          w->dispatch(gui::KeyDownEvent{k, false});
      else
        probe::click_at(*w, close->bounds.center());
      after(20s, [this] {
        outcome_.failed = true;
        outcome_.restart = false;
        std::printf("step %zu restart: failed: the program did not quit\n", index_ + 1);
        platform_->quit();
      });
      return;
    } else {
      return fail(label, "unknown step");
    }
    w->refresh();
    finish_step();
  }

  // Move `i` of `n` from `a` to `b` with the left button held, a frame after each; then the
  // release at `b`.
  void drag_moves(gui::Point a, gui::Point b, int i, int n) {
    auto *w = window();
    if (!w)
      return fail(current_label(), "the window is gone");
    const float f = static_cast<float>(i) / static_cast<float>(n);
    const gui::Point at{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
    if (i > n) {
      w->dispatch(gui::MouseUpEvent{gui::MouseButton::left, b, {}, 1});
      w->refresh();
      return finish_step();
    }
    w->dispatch(gui::MouseMoveEvent{at, gui::MouseButton::left, {}});
    w->refresh();
    const auto frames = w->frame_count();
    frame_after(frames, 0, [this, a, b, i, n] { drag_moves(a, b, i + 1, n); });
  }

  // Key `i`, then waits for a frame drawn after it before the next.
  void tab_to(json on, bool back, size_t pressed) {
    auto *w = window();
    if (!w)
      return fail(current_label(), "the window is gone");
    const std::string why = check_condition(*w, on);
    if (why.empty())
      return finish_step();
    // A whole round of the controls without reaching it.
    if (pressed > w->keyboard_stops().size())
      return fail(current_label(), why);
    gui::Keystroke tab;
    tab.key = "tab";
    tab.modifiers.shift = back;
    w->dispatch(gui::KeyDownEvent{tab, false});
    w->refresh();
    const auto frames = w->frame_count();
    frame_after(frames, 0, [this, on = std::move(on), back, pressed]() mutable {
      tab_to(std::move(on), back, pressed + 1);
    });
  }

  void type_keys(std::vector<gui::Keystroke> keys, size_t i) {
    auto *w = window();
    if (!w)
      return fail(current_label(), "the window is gone");
    if (i >= keys.size()) {
      w->refresh();
      return finish_step();
    }
    w->dispatch(gui::KeyDownEvent{keys[i], false});
    w->refresh();
    const auto frames = w->frame_count();
    frame_after(frames, 0,
                [this, keys = std::move(keys), i]() mutable { type_keys(std::move(keys), i + 1); });
  }

  // Waits until a frame later than `frames` is drawn and no further one is asked for.
  void frame_after(uint64_t frames, int tries, std::function<void()> then) {
    tick([this, frames, tries, then = std::move(then)]() mutable {
      auto *w = window();
      if (!w)
        return fail(current_label(), "the window is gone");
      if ((w->frame_count() <= frames || w->frame_requested()) && tries < 100)
        return frame_after(frames, tries + 1, std::move(then));
      then();
    });
  }

  void wait_for_size(gui::Size want, gui::Instant deadline) {
    auto *w = window();
    if (!w)
      return fail(current_label(), "the window is gone");
    const gui::Size got = w->viewport_size();
    if (got.width == want.width && got.height == want.height) {
      w->refresh();
      return finish_step();
    }
    if (app_->foreground().now() >= deadline)
      return fail(current_label(),
                  fmt::format("the window stayed at {:g}x{:g}", got.width, got.height));
    tick([this, want, deadline] { wait_for_size(want, deadline); });
  }

  void poll(gui::Instant deadline) {
    auto *w = window();
    if (!w)
      return fail(current_label(), "the window is gone");
    w->draw();
    const json &c = steps_[index_]["wait_for"];
    std::string why = check_condition(*w, c);
    if (why.empty()) {
      checked_gap_ = std::exchange(longest_gap_, gui::Duration{});
      auto stall = std::chrono::duration_cast<std::chrono::milliseconds>(checked_gap_).count();
      if (c.contains("max_stall_ms") && stall > c["max_stall_ms"].get<long long>())
        return fail(current_label(), "the window stalled for " + std::to_string(stall) + " ms");
      return finish_step();
    }
    if (app_->foreground().now() >= deadline)
      return fail(current_label(), "timed out: " + why);
    tick([this, deadline] { poll(deadline); });
  }

  const json &steps_;
  size_t index_;
  fs::path data_, shots_;
  std::optional<gui::Size> size_;
  AnsweredDialogs *platform_ = nullptr;
  gui::App *app_ = nullptr;
  std::optional<gui::WindowId> window_;
  gui::Duration longest_gap_{}, checked_gap_{};
  bool done_ = false;
  Outcome outcome_;
};

int run_window_run(probe::Args args) {
  std::string scenario_path, data, shots;
  std::optional<gui::Size> size;
  std::map<std::string, std::string> vars;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    bool has_value = i + 1 < args.size();
    if (a == "--data" && has_value) {
      data = args[++i];
    } else if (a == "--shots" && has_value) {
      shots = args[++i];
    } else if (a == "--size" && has_value) {
      float width = 0, height = 0;
      std::string v(args[++i]);
      if (std::sscanf(v.c_str(), "%fx%f", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fputs(usage_text, stderr);
        return 2;
      }
      size = gui::Size{width, height};
    } else if (a == "--var" && has_value) {
      std::string v(args[++i]);
      auto eq = v.find('=');
      if (eq == std::string::npos || eq == 0) {
        std::fputs(usage_text, stderr);
        return 2;
      }
      vars[v.substr(0, eq)] = v.substr(eq + 1);
    } else if (scenario_path.empty() && !a.starts_with("--")) {
      scenario_path = a;
    } else {
      std::fputs(usage_text, stderr);
      return 2;
    }
  }
  if (scenario_path.empty() || data.empty() || shots.empty()) {
    std::fputs(usage_text, stderr);
    return 2;
  }
  bool ok = false;
  std::string text = read_file(scenario_path, ok);
  if (!ok) {
    std::fprintf(stderr, "Couldn't read %s\n", scenario_path.c_str());
    return 2;
  }
  json scenario = json::parse(text, nullptr, false);
  if (scenario.is_discarded() || !scenario.is_object() || !scenario.contains("steps") ||
      !scenario["steps"].is_array()) {
    std::fprintf(stderr, "%s: a scenario is an object with a \"steps\" list\n",
                 scenario_path.c_str());
    return 2;
  }
  vars["DATA"] = data;
  vars["SHOTS"] = shots;
  substitute(scenario, vars);
  const json &steps = scenario["steps"];
  for (size_t i = 0; i < steps.size(); ++i)
    if (!steps[i].is_object() || action_of(steps[i]).empty()) {
      std::fprintf(stderr, "%s: step %zu has none of the known actions\n", scenario_path.c_str(),
                   i + 1);
      return 2;
    }
  if (!size && scenario.contains("size")) {
    float width = 0, height = 0;
    if (std::sscanf(scenario["size"].get<std::string>().c_str(), "%fx%f", &width, &height) == 2)
      size = gui::Size{width, height};
  }
  std::error_code ec;
  fs::create_directories(shots, ec);
  selvor::register_selvor_actions();
  // Git's questions reach the window through the askpass helper, which is the program itself.
  selvor::set_askpass_program(probe::built_selvor().string());
  size_t first = 0;
  int failed_checks = 0;
  while (true) {
    Life life(steps, first, data, shots, size);
    Outcome o = life.run();
    if (o.failed)
      return 1;
    failed_checks += o.failed_checks;
    if (!o.restart)
      break;
    first = o.next;
  }
  if (failed_checks > 0) {
    std::printf("failed: layout faults in %d checks\n", failed_checks);
    return 1;
  }
  std::printf("passed: %zu steps\n", steps.size());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("window run",
                     "window run SCENARIO.json --data DIR --shots OUTDIR [--size WxH] "
                     "[--var NAME=VALUE]...   drives selvor's window through the scenario's "
                     "steps (under Xvfb: xvfb-run)",
                     run_window_run);
