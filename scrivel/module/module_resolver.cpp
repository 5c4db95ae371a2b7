#include "scrivel/module/module_resolver.h"

#include "scrivel/api/engine.h"
#include "scrivel/api/script_file.h"
#include "scrivel/eval/interp.h"
#include "scrivel/module/module_from_script.h"

namespace scrivel {

namespace fs = std::filesystem;

void FileModuleResolver::confine_to(const fs::path &root) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::absolute(root, ec), ec);
  root_ = ec ? root.lexically_normal() : canonical;
}

fs::path FileModuleResolver::file_path(std::string_view path, std::string_view importer) const {
  fs::path p{std::string(path)};
  fs::path result;
  if (p.is_absolute()) {
    result = p;
  } else if (base_) {
    result = *base_ / p;
  } else if (!importer.empty()) {
    fs::path from{std::string(importer)};
    result = from.has_filename() ? from.parent_path() / p : p;
  } else {
    result = p;
  }
  result.replace_extension(extension_);
  return result;
}

bool FileModuleResolver::allowed(const fs::path &file) const {
  if (!root_)
    return true;
  std::error_code ec;
  fs::path real = fs::weakly_canonical(fs::absolute(file, ec), ec);
  if (ec)
    return false;
  auto r = root_->begin(), f = real.begin();
  for (; r != root_->end(); ++r, ++f) {
    if (r->empty() && std::next(r) == root_->end())
      break; // trailing separator of the root
    if (f == real.end() || *r != *f)
      return false;
  }
  return true;
}

ModuleResult FileModuleResolver::resolve(Interp &interp, std::string_view importer_source,
                                         std::string_view path, Position pos) {
  std::string_view importer = interp.source.empty() ? importer_source : interp.source.view();
  fs::path file = file_path(path, importer);
  auto not_found = [&] {
    return std::unexpected(
        EvalError::with_text(ErrorKind::ErrorModuleNotFound, std::string(path), pos));
  };
  if (!allowed(file))
    return not_found();
  if (cache_enabled_) {
    auto it = cache_.find(file);
    if (it != cache_.end())
      return it->second;
  }
  // A module is cached only once built, so one that imports itself (or any cycle) would load
  // again and again until the thread's stack ran out; its script runs a call level deeper.
  if (interp.call_level >= interp.engine.limits.call_depth_limit)
    return std::unexpected(EvalError::make(ErrorKind::ErrorStackOverflow, pos));
  auto program = compile_script_file(interp.engine, file);
  if (!program) {
    // Only the file's own opening and reading fail with ErrorSystem.
    if (program.error()->kind == ErrorKind::ErrorSystem)
      return not_found();
    return std::unexpected(err_in_module(std::string(path), std::move(program.error()), pos));
  }
  // The module is named by its path as the script wrote it, in every message: the module's own
  // id, and the source of its script and of the functions it defines.
  auto named = std::const_pointer_cast<Program>(*program);
  named->source = ImmutableString(path);
  if (named->lib && named->lib.use_count() == 1)
    named->lib->id = named->source;
  auto module = module_from_program(interp, *named, named->source);
  if (!module)
    return std::unexpected(err_in_module(std::string(path), std::move(module.error()), pos));
  if (cache_enabled_)
    cache_[file] = *module;
  return *module;
}

} // namespace scrivel
