#include "domain/opencollection/collection_write.h"

#include "base/try.h"
#include "platform/atomic_file.h"

#include "domain/opencollection/auth_block.h"
#include "domain/opencollection/environments.h"
#include "domain/opencollection/request_write.h"
#include "domain/opencollection/runtime_block.h"
#include "domain/opencollection/scope_write.h"
#include "domain/text/blank.h"

#include <fstream>

namespace selvor::opencollection {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_if_present(const fs::path &path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    return std::nullopt;
  }
  auto text = read_utf8_file(path);
  return text ? std::optional(std::move(*text)) : std::nullopt;
}

// Replaced in one step: a crash or a full disk leaves the old file, never part of the new one.
std::expected<void, Error> write_text(const fs::path &path, const std::string &text) {
  if (auto ok = platform::write_file_atomically(path, text, platform::FileAccess::as_user_default);
      !ok) {
    return std::unexpected("Can't write " + path.string() + ": " + ok.error().message);
  }
  return {};
}

// The relative path an item id names under the item root, when it stays inside it.
std::optional<fs::path> path_of_id(std::string_view id, std::string_view prefix) {
  if (!id.starts_with(prefix)) {
    return std::nullopt;
  }
  const fs::path relative(std::string(id.substr(prefix.size())));
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) {
    return std::nullopt;
  }
  for (const auto &part : relative) {
    if (part == ".." || part == ".") {
      return std::nullopt;
    }
  }
  return relative;
}

struct Writer {
  fs::path item_root;
  ScriptSyntax unstated_syntax = ScriptSyntax::scrivel;
  std::vector<std::string> auth_chain; // texts of opencollection.yml and folder.yml files
  std::vector<fs::path> written;
  std::vector<SkippedFile> *left_as_is = nullptr;

  std::expected<void, Error> nodes(const std::vector<CollectionNode> &items) {
    for (const auto &node : items) {
      if (const auto *request = std::get_if<RequestItem>(&node)) {
        if (auto ok = write_request(*request); !ok) {
          return ok;
        }
        continue;
      }
      const auto &folder = std::get<FolderNode>(node);
      const auto relative = path_of_id(folder.id, "oc-folder-");
      if (!relative) {
        return std::unexpected("Not a folder of this collection: " + folder.id);
      }
      const fs::path dir = item_root / *relative;
      const fs::path file = dir / "folder.yml";
      const auto existing = read_if_present(file);
      // An emptied folder.yml was read as no file at all: it is the user's, not rewritten.
      if (existing && !is_blank(*existing)) {
        auto text =
            write_scope_file({existing, folder.name, dir.filename().string(), "folder",
                              std::nullopt, folder.variables, folder.runtime, unstated_syntax});
        // A folder.yml that does not read is kept as the user left it; the rest is written.
        if (!text) {
          if (!left_as_is) {
            return std::unexpected(file.string() + ": " + text.error().message);
          }
          left_as_is->push_back({file.string(), text.error().message});
        } else if (*text) {
          if (auto ok = write_text(file, **text); !ok) {
            return ok;
          }
          written.push_back(file);
        }
        auth_chain.push_back(*existing);
      }
      auto ok = nodes(folder.children);
      if (existing && !is_blank(*existing)) {
        auth_chain.pop_back();
      }
      if (!ok) {
        return ok;
      }
    }
    return {};
  }

  std::expected<void, Error> write_request(const RequestItem &item) {
    const auto relative = path_of_id(item.id, "oc-");
    if (!relative) {
      return std::unexpected("Not a request file of this collection: " + item.id);
    }
    const fs::path file = item_root / *relative;
    RequestFileInput input;
    input.name = item.name;
    input.fallback_name = file.stem().string();
    input.request = item.request;
    input.existing = read_if_present(file);
    input.base_auth = inherited_auth_from_files(auth_chain);
    input.unstated_syntax = unstated_syntax;
    auto text = render_request_file(input);
    // A request file that cannot be written back (a key repeated inside an example, which the
    // reader takes) is kept as the user left it, as a folder.yml is; the rest is written.
    if (!text) {
      if (!left_as_is) {
        return std::unexpected(file.string() + ": " + text.error().message);
      }
      left_as_is->push_back({file.string(), text.error().message});
      return {};
    }
    if (*text) {
      if (auto ok = write_text(file, **text); !ok) {
        return ok;
      }
      written.push_back(file);
    }
    return {};
  }
};

} // namespace

std::expected<std::vector<fs::path>, Error>
write_collection_folder(const fs::path &folder, const LibraryCollection &collection,
                        std::vector<SkippedFile> *left_as_is) {
  std::error_code ec;
  Writer writer;
  writer.left_as_is = left_as_is;
  writer.item_root = fs::is_directory(folder / ".selvor", ec) ? folder / ".selvor" : folder;
  const fs::path root_file = folder / "opencollection.yml";
  const auto existing = read_if_present(root_file);
  if (existing) {
    writer.auth_chain.push_back(*existing);
  }
  writer.unstated_syntax = unstated_script_syntax(existing.value_or(""));
  auto text = write_scope_file({existing, collection.name, folder.filename().string(), std::nullopt,
                                std::nullopt, collection.variables, collection.runtime,
                                writer.unstated_syntax});
  // One that cannot be written back (a repeated key the reader passed over) is kept as the
  // user left it, as a request file is.
  if (!text && !left_as_is) {
    return std::unexpected(root_file.string() + ": " + text.error().message);
  }
  if (!text) {
    left_as_is->push_back({root_file.string(), text.error().message});
  } else if (*text && !(existing && is_blank(*existing))) {
    // An emptied opencollection.yml was read as defaults: the user's file is not written over.
    SELVOR_TRY(write_text(root_file, **text));
    writer.written.push_back(root_file);
  }
  SELVOR_TRY(writer.nodes(collection.items));
  return std::move(writer.written);
}

} // namespace selvor::opencollection
