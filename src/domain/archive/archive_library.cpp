/*
 * Opens libarchive at run time and fills a table of function pointers, so callers reach the
 * library through the table instead of linking to it. Loading is all or nothing: one missing call
 * yields an error and no table. The shared table is loaded on first use and then serves the whole
 * program.
 */
#include "domain/archive/archive_library.h"

#include "platform/shared_library.h"

namespace selvor {

std::expected<ArchiveLibrary, Error> load_archive_library(std::string_view file) {
  auto library = platform::SharedLibrary::open(file, "to read archives");
  if (!library)
    return std::unexpected(std::move(library.error()));
  ArchiveLibrary a{};
  // The list is built in full before the loop starts, so each bind is tried even after one fails;
  // the error returned is the first in list order.
  for (auto bound : {library->bind(a.read_new, "archive_read_new"),
                     library->bind(a.read_free, "archive_read_free"),
                     library->bind(a.read_support_filter_gzip, "archive_read_support_filter_gzip"),
                     library->bind(a.read_support_format_tar, "archive_read_support_format_tar"),
                     library->bind(a.read_support_format_zip, "archive_read_support_format_zip"),
                     library->bind(a.read_open_memory, "archive_read_open_memory"),
                     library->bind(a.read_open_filename, "archive_read_open_filename"),
                     library->bind(a.read_next_header, "archive_read_next_header"),
                     library->bind(a.read_data, "archive_read_data"),
                     library->bind(a.read_data_block, "archive_read_data_block"),
                     library->bind(a.filter_bytes, "archive_filter_bytes"),
                     library->bind(a.error_string, "archive_error_string"),
                     library->bind(a.entry_pathname, "archive_entry_pathname"),
                     library->bind(a.entry_filetype, "archive_entry_filetype"),
                     library->bind(a.entry_hardlink, "archive_entry_hardlink"),
                     library->bind(a.entry_symlink, "archive_entry_symlink"),
                     library->bind(a.entry_size, "archive_entry_size"),
                     library->bind(a.entry_perm, "archive_entry_perm"),
                     library->bind(a.entry_is_encrypted, "archive_entry_is_encrypted")})
    if (!bound)
      return std::unexpected(std::move(bound.error()));
  return a;
}

std::expected<const ArchiveLibrary *, Error> archive_library() {
  // A static local: concurrent first callers wait for one load, and a failure is kept too, so
  // later calls return the same error without trying again.
  static const std::expected<ArchiveLibrary, Error> loaded =
      load_archive_library(archive_library_file);
  if (!loaded)
    return std::unexpected(loaded.error());
  // Points into the static, so the caller must not free it.
  return &*loaded;
}

} // namespace selvor
