/*
 * Unpacks the theme files of a downloaded extension from memory and offers two text helpers for
 * names and URLs. The size and the gzip signature are tested before the archive library sees the
 * bytes; then one pass over the tar entries either collects an entry's text or reads past it.
 * Limits on entries, text and inflated bytes are checked during that pass, so an oversized archive
 * is refused part way. An error drops the files gathered so far.
 */
#include "domain/themes/extension_archive.h"

#include "domain/archive/archive_library.h"
#include "domain/text/unicode_case.h"
#include "domain/url/percent_encoding.h"

#include <fmt/format.h>

#include <memory>

namespace selvor {

namespace {

// Frees the reader through the library that made it, on every return path. The library result is
// declared before the reader and so outlives it.
struct ExtensionArchiveCloser {
  const ArchiveLibrary *library;
  void operator()(archive *a) const { library->read_free(a); }
};

std::string extension_archive_message(const ArchiveLibrary &library, archive *a) {
  const char *text = library.error_string(a);
  return text ? std::string(text) : std::string("the archive cannot be read");
}

// "themes/<name>" with "." parts left out, else empty.
std::string theme_file_name(std::string_view path) {
  std::vector<std::string_view> parts;
  // Cuts the path at each slash and drops empty and "." parts: "./themes//One.JSON" leaves
  // "themes" and "One.JSON" and gives "One.JSON", while "themes/sub/a.json" has three parts and
  // gives nothing.
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".")
      parts.push_back(part);
    if (slash == std::string_view::npos)
      break;
    path.remove_prefix(slash + 1);
  }
  if (parts.size() != 2 || parts[0] != "themes" || !url::is_valid_utf8(parts[1]))
    return {};
  const std::string lower = unicode_lower(parts[1]);
  if (lower.size() < 5 || !lower.ends_with(".json"))
    return {};
  return std::string(parts[1]);
}

} // namespace

std::expected<std::vector<ExtensionThemeFile>, Error>
read_extension_archive(std::string_view bytes) {
  if (bytes.size() > extension_download_limit)
    return std::unexpected(Error("the download is larger than 64 MiB"));
  // The length is tested first, as a shorter text has no two bytes to compare.
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0x1f ||
      static_cast<unsigned char>(bytes[1]) != 0x8b)
    return std::unexpected(Error("the download is not a gzip archive"));
  auto library = archive_library();
  if (!library)
    return std::unexpected(std::move(library.error()));
  const ArchiveLibrary &l = **library;
  std::unique_ptr<archive, ExtensionArchiveCloser> a(l.read_new(), {&l});
  l.read_support_filter_gzip(a.get());
  l.read_support_format_tar(a.get());
  if (l.read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    return std::unexpected(Error(extension_archive_message(l, a.get())));

  // Filter 0 is the last of the chain, so this counts decompressed bytes, with the tar's headers
  // and padding.
  auto inflated_too_far = [&] {
    return l.filter_bytes(a.get(), 0) > static_cast<la_int64_t>(extension_inflated_limit);
  };
  const Error too_big("the archive inflates to more than 256 MiB");
  std::vector<ExtensionThemeFile> files;
  std::size_t entries = 0;
  for (;;) {
    archive_entry *entry = nullptr;
    const int r = l.read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF)
      break;
    // A warning still leaves a usable header, so reading goes on.
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
      return std::unexpected(inflated_too_far() ? too_big
                                                : Error(extension_archive_message(l, a.get())));
    // Counted before the entry is looked at, so that skipped entries add up too.
    if (++entries > extension_entry_limit)
      return std::unexpected(Error("the archive holds more than 10000 entries"));
    const char *raw = l.entry_pathname(entry);
    const std::string name = raw ? theme_file_name(raw) : std::string();
    // A tar hard link can report the regular file type, so the link targets are tested as well.
    const bool regular = l.entry_filetype(entry) == AE_IFREG &&
                         l.entry_hardlink(entry) == nullptr && l.entry_symlink(entry) == nullptr;
    if (!name.empty() && regular) {
      // A 65th theme file ends the reading without an error, and the first 64 are returned.
      if (files.size() == extension_theme_file_count)
        break;
      if (l.entry_size(entry) > static_cast<la_int64_t>(extension_theme_file_limit))
        return std::unexpected(Error(fmt::format("themes/{} is larger than 4 MiB", name)));
      std::string text;
      char buffer[64 * 1024];
      for (;;) {
        const la_ssize_t n = l.read_data(a.get(), buffer, sizeof buffer);
        if (n < 0)
          return std::unexpected(Error(extension_archive_message(l, a.get())));
        if (n == 0)
          break;
        text.append(buffer, static_cast<std::size_t>(n));
        // The size in the header was tested above; this one counts the bytes really read, which
        // pass the limit by at most one 64 KiB buffer.
        if (text.size() > extension_theme_file_limit)
          return std::unexpected(Error(fmt::format("themes/{} is larger than 4 MiB", name)));
      }
      files.push_back({name, std::move(text)});
      continue;
    }
    // A skipped entry is still inflated to reach the next one: it counts against the bound.
    const void *block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
      const int d = l.read_data_block(a.get(), &block, &size, &offset);
      if (d == ARCHIVE_EOF)
        break;
      if (d != ARCHIVE_OK && d != ARCHIVE_WARN)
        return std::unexpected(Error(extension_archive_message(l, a.get())));
      if (inflated_too_far())
        return std::unexpected(too_big);
    }
    // An entry without data leaves the loop before the test inside it, yet its header was inflated
    // too.
    if (inflated_too_far())
      return std::unexpected(too_big);
  }
  return files;
}

std::string encode_url_component(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps both hex indexes within 0 to 15 for bytes from 0x80 up: 0xe9 becomes
  // "%E9".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Replaces byte for byte, so the length stays and a CR LF pair becomes two spaces.
std::string single_line(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c == '\t' || c == '\n' || c == '\r')
      c = ' ';
  return out;
}

} // namespace selvor
