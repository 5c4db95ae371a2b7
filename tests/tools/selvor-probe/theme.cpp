/*
 * Two commands that show how themes are resolved and listed. One parses a family file, adds it to
 * an empty list and writes every resulting theme with its colours as JSON. The other builds the
 * full list from the embedded documents and the user's theme folders and prints it as
 * tab-separated rows, followed by the selected index. Wrong arguments give exit code 2, a file
 * that cannot be read or parsed gives 1.
 */
#include "probe.h"

#include "domain/json/writer.h"
#include "domain/themes/theme_folders.h"
#include "domain/themes/theme_list.h"
#include "features/themes/app_themes.h"
#include "platform/environment.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace selvor;

std::string_view appearance_text(ThemeAppearance a) {
  return a == ThemeAppearance::dark ? "dark" : "light";
}

int resolve(probe::Args args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: selvor-probe theme resolve FILE\n");
    return 2;
  }
  const std::string path(args[0]);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Couldn't read %s\n", path.c_str());
    return 1;
  }
  // The empty braces stand for the end-of-stream iterator and keep the line from being read as a
  // function declaration.
  const std::string text(std::istreambuf_iterator<char>(in), {});
  auto family = parse_theme_family(text);
  if (!family) {
    std::fprintf(stderr, "%s\n", family.error().text().c_str());
    return 1;
  }
  // Starting from an empty list means the output holds the themes of this file and no built-in
  // ones.
  ThemeList list;
  add_theme_family(list, *family);
  std::string out = "[";
  for (std::size_t t = 0; t < list.entries.size(); ++t) {
    const ThemeEntry &e = list.entries[t];
    const ThemeColors &c = e.colors;
    // The separator is written before an entry rather than after it, so no comma trails the last
    // one.
    out += t ? ",\n  {\"name\": " : "\n  {\"name\": ";
    append_json_string(out, e.name);
    out += ",\n   \"colors\": {";
    bool first = true;
    // The field table pairs a name with a member pointer, so a colour added to the table shows up
    // here without a change.
    for (const auto &f : theme_color_fields()) {
      out += fmt::format("{}\n     \"{}\": \"{}\"", first ? "" : ",", f.name,
                         theme_rgba_text(c.*f.member));
      first = false;
    }
    out += "},\n   \"accents\": [";
    // Goes through the whole accents container; the count is printed separately below.
    for (std::size_t i = 0; i < c.accents.size(); ++i)
      out += fmt::format("{}\"{}\"", i ? ", " : "", theme_rgba_text(c.accents[i]));
    // The doubled brace at the end prints as a single one and closes the theme's object.
    out += fmt::format("],\n   \"accent_count\": {},\n   \"background_appearance\": \"{}\",\n   "
                       "\"appearance\": \"{}\"}}",
                       c.accent_count, enum_text(c.background_appearance),
                       appearance_text(c.appearance));
  }
  out += "\n]\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int list(probe::Args args) {
  if (args.size() != 2 || args[0] != "--data") {
    std::fprintf(stderr, "usage: selvor-probe theme list --data DIR\n");
    return 2;
  }
  // The folders depend on the data folder and on environment variables, which are looked up
  // through the function passed in.
  const auto folders =
      user_theme_folders(std::filesystem::path(std::string(args[1])),
                         [](const char *n) { return platform::environment_value(n); });
  const auto docs = embedded_theme_documents();
  const ThemeList themes = builtin_theme_families(docs, folders);
  for (std::size_t i = 0; i < themes.entries.size(); ++i) {
    const ThemeEntry &e = themes.entries[i];
    // The index printed first is the one the last line refers to: "selected 3" means the row that
    // begins with 3.
    std::printf("%zu\t%s\t%s\t%s\n", i, e.name.c_str(),
                std::string(appearance_text(e.colors.appearance)).c_str(),
                e.source.empty() ? "(built in)" : e.source.c_str());
  }
  std::printf("selected %zu\n", themes.selected);
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("theme resolve",
                     "theme resolve FILE      every theme of a family file resolved to its colours",
                     resolve);
SELVOR_PROBE_COMMAND("theme list",
                     "theme list --data DIR   the theme list built from the built-ins and folders",
                     list);
