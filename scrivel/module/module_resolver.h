#pragma once

#include "scrivel/ast/position.h"
#include "scrivel/types/eval_error.h"

#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace scrivel {

class Interp;
class ScriptModule;

using ModuleResult = std::expected<std::shared_ptr<ScriptModule>, EvalErrorPtr>;

// What an `import` asks for a module behind a path text. One operation, with the importing
// run's interpreter: every import runs inside a run, so no resolution with a fresh state of its
// own is offered.
class ModuleResolver {
public:
  virtual ~ModuleResolver() = default;
  virtual ModuleResult resolve(Interp &interp, std::string_view importer_source,
                               std::string_view path, Position pos) = 0;
};

// Loads module files from disk, runs each once and caches the module per file.
//
// Scripts come from collections made by others, so whoever builds an engine for them
// confines the resolver to a folder: then only files inside it (after resolving "..",
// symbolic links and absolute paths) can be imported; anything else is "Module not found".
class FileModuleResolver final : public ModuleResolver {
public:
  FileModuleResolver() = default;

  ModuleResult resolve(Interp &interp, std::string_view importer_source, std::string_view path,
                       Position pos) override;

  // Relative paths start here instead of at the importing script's folder.
  void set_base_directory(std::filesystem::path dir) { base_ = std::move(dir); }
  // Only files inside root may be imported.
  void confine_to(const std::filesystem::path &root);
  void set_extension(std::string ext) { extension_ = std::move(ext); }
  void set_cache_enabled(bool on) { cache_enabled_ = on; }

  // The file an import path names (before confinement).
  std::filesystem::path file_path(std::string_view path, std::string_view importer) const;
  bool allowed(const std::filesystem::path &file) const;

private:
  std::optional<std::filesystem::path> base_;
  std::optional<std::filesystem::path> root_;
  std::string extension_ = "scrivel";
  bool cache_enabled_ = true;
  std::map<std::filesystem::path, std::shared_ptr<ScriptModule>> cache_;
};

} // namespace scrivel
