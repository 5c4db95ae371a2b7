#include "domain/opencollection/item_names.h"

#include "domain/opencollection/oc_text.h"
#include "domain/text/ascii.h"
#include "domain/url/url.h"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <set>

namespace selvor::opencollection {

namespace fs = std::filesystem;

std::string slugify(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= '0' && c <= '9') {
      out += static_cast<char>(c);
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      out += ascii_lower(static_cast<char>(c));
    } else if ((c & 0xC0) != 0x80 && !out.ends_with('-')) {
      out += '-';
    }
  }
  const auto first = out.find_first_not_of('-');
  if (first == std::string::npos) {
    return {};
  }
  return out.substr(first, out.find_last_not_of('-') - first + 1);
}

std::string request_file_slug(const RequestState &request) {
  const std::string_view url = trim_unicode(request.url);
  std::string path;
  if (auto parsed = url::parse_url(url)) {
    path = parsed->pathname();
  } else {
    path = std::string(url.substr(0, url.find('?')));
  }
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    std::string piece = path.substr(start, end - start);
    if (!piece.empty() && piece.find("{{") == std::string::npos) {
      pieces.push_back(std::move(piece));
    }
    start = end + 1;
  }
  std::string text = request.method + " ";
  const std::size_t from = pieces.size() > 2 ? pieces.size() - 2 : 0;
  for (std::size_t i = from; i < pieces.size(); ++i) {
    text += (i > from ? " " : "") + pieces[i];
  }
  std::string slug = slugify(text);
  return slug.empty() ? "request" : slug;
}

std::string automatic_request_name(const RequestState &request) {
  std::string slug = request_file_slug(request);
  if (slug == "request") {
    return "New Request";
  }
  std::replace(slug.begin(), slug.end(), '-', ' ');
  return slug;
}

namespace {

// The wanted name made safe as one path component: no separators or NUL, no leading dots.
std::string safe_component(std::string_view wanted) {
  std::string out(wanted);
  for (char &c : out) {
    if (c == '/' || c == '\\' || c == '\0') {
      c = '-';
    }
  }
  const auto first = out.find_first_not_of('.');
  return first == std::string::npos ? std::string() : out.substr(first);
}

std::string last_component(const std::string &path) { return fs::path(path).filename().string(); }

std::string join_parent(std::string_view parent, const std::string &name) {
  std::string key(parent);
  while (key.ends_with('/')) {
    key.pop_back();
  }
  return key.empty() ? name : key + "/" + name;
}

template <class Taken> std::string first_free(const std::string &base, Taken &&taken) {
  std::string candidate = base;
  for (int n = 1; taken(candidate); ++n) {
    candidate = fmt::format("{}-{}", base, n);
  }
  return candidate;
}

} // namespace

std::string unique_folder_path(std::string_view parent_key, std::string_view wanted,
                               const std::vector<std::string> &existing) {
  std::string base = safe_component(wanted);
  if (is_blank(base)) {
    base = "folder";
  }
  std::set<std::string> names;
  for (const auto &path : existing) {
    names.insert(last_component(path));
  }
  // The reader skips these directories: a folder given one of their names would vanish.
  const std::string candidate = first_free(base, [&](const std::string &name) {
    return names.contains(name) || name == "environments" || name == "node_modules";
  });
  return join_parent(parent_key, candidate);
}

std::string unique_request_file_path(std::string_view parent_key, std::string_view wanted_stem,
                                     const std::vector<std::string> &existing) {
  std::string base = safe_component(wanted_stem);
  if (is_blank(base)) {
    base = "request";
  }
  std::set<std::string> stems;
  for (const auto &path : existing) {
    stems.insert(fs::path(path).stem().string());
  }
  // folder.yml, opencollection.yml and the .local.yml overrides are not request files.
  const std::string candidate = first_free(base, [&](const std::string &stem) {
    return stems.contains(stem) || stem == "folder" || stem == "opencollection" ||
           ascii_lower(stem).ends_with(".local");
  });
  return join_parent(parent_key, candidate + ".yml");
}

std::optional<std::string> explicit_request_name(const RequestItem &item) {
  const std::string name(trim_unicode(item.name));
  static constexpr std::string_view automatic[] = {"",         "Sent",        "Failed",
                                                   "Parsed",   "Request",     "Favorite",
                                                   "Untitled", "New Request", "Collection Request"};
  if (std::find(std::begin(automatic), std::end(automatic), name) != std::end(automatic) ||
      name == automatic_request_name(item.request)) {
    return std::nullopt;
  }
  if (item.id.starts_with("oc-")) {
    const std::string stem = fs::path(item.id.substr(3)).stem().string();
    const std::string method = ascii_lower(item.request.method) + "-";
    if (stem.starts_with(method) || (stem.size() >= 7 && stem.starts_with("request"))) {
      std::string spaced = stem;
      std::replace(spaced.begin(), spaced.end(), '-', ' ');
      if (name == stem || name == spaced) {
        return std::nullopt;
      }
    }
  }
  return name;
}

} // namespace selvor::opencollection
