#pragma once

#include "base/error.h"

#include <archive.h>
#include <archive_entry.h>

#include <expected>
#include <string_view>

namespace selvor {

// The archive library's calls that reading a theme download, an update or an export makes. The
// library is opened on the first read, not at start: it maps four more libraries of its own.
struct ArchiveLibrary {
  decltype(&::archive_read_new) read_new;
  decltype(&::archive_read_free) read_free;
  decltype(&::archive_read_support_filter_gzip) read_support_filter_gzip;
  decltype(&::archive_read_support_format_tar) read_support_format_tar;
  decltype(&::archive_read_support_format_zip) read_support_format_zip;
  decltype(&::archive_read_open_memory) read_open_memory;
  decltype(&::archive_read_open_filename) read_open_filename;
  decltype(&::archive_read_next_header) read_next_header;
  decltype(&::archive_read_data) read_data;
  decltype(&::archive_read_data_block) read_data_block;
  decltype(&::archive_filter_bytes) filter_bytes;
  decltype(&::archive_error_string) error_string;
  decltype(&::archive_entry_pathname) entry_pathname;
  decltype(&::archive_entry_filetype) entry_filetype;
  decltype(&::archive_entry_hardlink) entry_hardlink;
  decltype(&::archive_entry_symlink) entry_symlink;
  decltype(&::archive_entry_size) entry_size;
  decltype(&::archive_entry_perm) entry_perm;
  decltype(&::archive_entry_is_encrypted) entry_is_encrypted;
};

inline constexpr std::string_view archive_library_file = "libarchive.so.13";

// Opens `file` and binds every call above; the message names what is missing.
std::expected<ArchiveLibrary, Error> load_archive_library(std::string_view file);

// The system's archive library, opened once for the program on the first call.
std::expected<const ArchiveLibrary *, Error> archive_library();

} // namespace selvor
