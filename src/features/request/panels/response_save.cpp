/*
 * Saves the active response's bytes to a file picked in the platform's save dialog.
 * save_response_body takes a share of the bytes, picks a starting folder and a suggested name, and
 * hands them to save_task, a detached coroutine. That coroutine waits for the path, writes on a
 * background thread, then goes back to the app to report through its status. The app is held
 * weakly across both waits, so closing it ends the task quietly.
 */
#include "features/request/panels/response_save.h"

#include "app/selvor_app.h"
#include "domain/text/ascii.h"
#include "features/request/panels/response_body_ops.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/platform/platform.h"
#include "platform/atomic_file.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace selvor::panels {
namespace {

// The first header whose name matches, ignoring ASCII case, wins. The result is a view into the
// given list and must not outlive it.
std::optional<std::string_view> header_value(const std::vector<HeaderPair> &headers,
                                             std::string_view name) {
  for (const HeaderPair &h : headers)
    if (iequals_ascii(h.name, name))
      return h.value;
  return std::nullopt;
}

// Both kinds of slash separate folders, whatever the platform. A path that ends in one gives an
// empty string.
std::string last_component(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::optional<std::string> disposition_name(std::string_view value) {
  // Lowercasing ASCII keeps every offset, so a position found in the copy also holds in the
  // original, whose case the name keeps. 9 is the length of "filename="; the starred form
  // "filename*=" does not match.
  const auto at = ascii_lower(value).find("filename=");
  if (at == std::string::npos)
    return std::nullopt;
  std::string_view rest = trim_ascii(value.substr(at + 9));
  std::string_view name;
  // A quoted name runs to the next quote, or to the end when none follows; a bare one stops at a
  // space or semicolon.
  if (rest.starts_with('"')) {
    rest.remove_prefix(1);
    name = rest.substr(0, rest.find('"'));
  } else {
    name = rest.substr(0, rest.find_first_of(" ;"));
  }
  std::string out(trim_ascii(last_component(trim_ascii(name))));
  // filename="docs/a:b.txt" has become a:b.txt by now and leaves as a_b.txt.
  for (char &c : out)
    if (std::string_view("\"*:<>?|").find(c) != std::string_view::npos)
      c = '_';
  // These would name no file or a folder; the caller falls back to the media type.
  if (out.empty() || out == "." || out == "..")
    return std::nullopt;
  return out;
}

std::string_view extension_for(std::string_view content_type) {
  // Parameters and case go first: "Application/JSON; charset=utf-8" is matched as
  // application/json.
  const std::string t = ascii_lower(trim_ascii(content_type.substr(0, content_type.find(';'))));
  const auto has = [&](std::string_view part) { return t.find(part) != std::string::npos; };
  if (t.empty())
    return "bin";
  // The order matters: application/xhtml+xml holds both html and xml and must meet html first, SVG
  // must come before xml, and the general text/ rule follows the specific text types.
  if (has("json"))
    return "json";
  if (has("html"))
    return "html";
  if (t == "image/svg+xml")
    return "svg";
  if (has("xml"))
    return "xml";
  if (t.ends_with("/css"))
    return "css";
  if (has("javascript") || has("ecmascript") || t == "text/js")
    return "js";
  if (has("markdown"))
    return "md";
  if (has("yaml") || has("yml"))
    return "yaml";
  if (t.ends_with("/csv"))
    return "csv";
  if (t.starts_with("text/"))
    return "txt";
  static constexpr std::pair<std::string_view, std::string_view> exact[] = {
      {"image/png", "png"},       {"image/jpg", "jpg"},
      {"image/jpeg", "jpg"},      {"image/gif", "gif"},
      {"image/bmp", "bmp"},       {"image/webp", "webp"},
      {"image/tiff", "tiff"},     {"application/pdf", "pdf"},
      {"application/zip", "zip"}, {"application/x-zip-compressed", "zip"},
      {"application/gzip", "gz"}, {"application/x-gzip", "gz"},
  };
  for (const auto &[type, ext] : exact)
    if (t == type)
      return ext;
  return "bin";
}

// The folder the last response was saved in this run, touched on the main thread only. The
// dialog starting in the working folder every time (the home folder, when started from a
// desktop) made a user walk back to their folder for each save.
std::filesystem::path &last_save_folder() {
  static std::filesystem::path folder;
  return folder;
}

gui::Task<void> save_task(gui::WeakEntity<SelvorApp> weak, gui::App &cx,
                          std::shared_ptr<const std::string> content,
                          gui::Task<std::optional<std::string>> asked) {
  auto path = co_await asked;
  if (!path || path->empty())
    co_return;
  // A false result means the app is gone, and then nothing is written.
  auto shown = weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &c) {
    set_status(app, "Saving to " + last_component(*path) + "…");
    c.notify();
  });
  if (!shown)
    co_return;
  // The task is made before the co_await: g++ 12 frees temporaries of a co_await twice.
  std::string target = *path;
  auto write = cx.background().spawn([content = std::move(content), target] {
    return platform::write_file_atomically(target, *content, platform::FileAccess::as_user_default);
  });
  auto written = co_await write;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &c) {
    if (written) {
      // Set only after a successful write, so a failed target does not become the next starting
      // folder.
      last_save_folder() = std::filesystem::path(*path).parent_path();
      set_status(app, "Saved response to " + *path);
    } else
      set_status(app, "Could not save response: " + written.error().message, true);
    c.notify();
  });
}

} // namespace

std::string suggested_response_file_name(const std::vector<HeaderPair> &headers) {
  if (auto d = header_value(headers, "Content-Disposition"))
    if (auto name = disposition_name(*d))
      return *name;
  return "response." +
         std::string(extension_for(header_value(headers, "Content-Type").value_or("")));
}

bool save_response_body(SelvorApp &app, gui::Context<SelvorApp> &cx) {
  const ResponseRecord *r = active_response(app);
  if (!r)
    return false;
  app.shell.overlays.response_menu_open = false;
  // The bytes as received; the body is their text form.
  auto content = (r->raw ? *r->raw : r->body).share();
  if (!content) // a record that never had a body saves an empty file
    content = std::make_shared<const std::string>();
  std::error_code ec;
  std::filesystem::path here = last_save_folder();
  // The remembered folder may have been removed since. current_path resets ec, so an error left
  // after it means that the working folder could not be read either, and the dialog then gets an
  // empty folder.
  if (here.empty() || !std::filesystem::is_directory(here, ec))
    here = std::filesystem::current_path(ec);
  if (ec)
    here.clear();
  auto asked = cx.app().platform().prompt_for_new_path(here.string(),
                                                       suggested_response_file_name(r->headers));
  // The task owns its share of the bytes, so the response may be replaced while the dialog is
  // open. True says that a path was asked for, not that a file was written.
  save_task(cx.weak_self(), cx.app(), std::move(content), std::move(asked)).detach();
  return true;
}

} // namespace selvor::panels
