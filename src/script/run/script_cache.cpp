/*
 * Prepares scripts for the engine and shares the results across the process. A lookup that misses
 * runs the preparer outside the mutex and then stores the outcome, failures included, so a script
 * that cannot run is not prepared again while its entry lasts. The editor's diagnostics come from
 * the same entries.
 */
#include "script/run/script_cache.h"

#include "script/js/script_preparation.h"
#include "script/run/run_handles.h"

#include <map>
#include <mutex>
#include <tuple>

namespace selvor::script {

namespace {

constexpr std::size_t max_entries = 128;

using Key = std::tuple<ScriptSyntax, ScriptKind, std::string>;

struct Cache {
  std::mutex mutex;
  // An ordered map rather than a hash map: at most 128 keys, so a hit is about seven
  // comparisons that stop at the first differing byte, and the key needs no hash of its own.
  std::map<Key, std::shared_ptr<const PreparedScript>, std::less<>> entries;
  ScriptPreparer preparer = prepare_javascript_script;
};

// Allocated once and never freed, so it stays usable while other static objects are destroyed at
// exit.
Cache &cache() {
  static Cache *c = new Cache;
  return *c;
}

PreparedScript unprepared(ScriptSyntax syntax, std::string_view text) {
  PreparedScript p;
  p.text = std::string(text);
  if (syntax == ScriptSyntax::scrivel)
    return p;
  p.runnable = false;
  std::string name = syntax == ScriptSyntax::postman ? "Postman" : "Bruno";
  // The range covers the whole text: a 40-byte script is marked from 0 to 40.
  p.diagnostics.push_back({0, text.size(), "scripts in " + name + " syntax cannot run yet"});
  return p;
}

} // namespace

std::shared_ptr<const PreparedScript> compiled_script_cache(ScriptSyntax syntax, ScriptKind kind,
                                                            std::string_view text) {
  Cache &c = cache();
  Key key{syntax, kind, std::string(text)};
  ScriptPreparer preparer;
  {
    std::lock_guard lock(c.mutex);
    if (auto it = c.entries.find(key); it != c.entries.end())
      return it->second;
    // Copied under the lock and called after it is released, so a slow preparation does not block
    // other lookups. Two threads may then prepare the same text, and the later insertion replaces
    // the earlier.
    preparer = c.preparer;
  }
  auto prepared = std::make_shared<const PreparedScript>(preparer && syntax != ScriptSyntax::scrivel
                                                             ? preparer(syntax, kind, text)
                                                             : unprepared(syntax, text));
  std::lock_guard lock(c.mutex);
  // Clearing drops only the cache's own references; callers still holding a prepared script keep
  // it alive.
  if (c.entries.size() >= max_entries)
    c.entries.clear();
  c.entries.insert_or_assign(std::move(key), prepared);
  return prepared;
}

std::vector<ScriptDiagnostic> script_diagnostics(const RuntimeScript &script) {
  if (script.syntax == ScriptSyntax::scrivel || trim_name(script.code).empty())
    return {};
  return compiled_script_cache(script.syntax, script.kind, script.code)->diagnostics;
}

std::size_t compiled_script_cache_size() {
  std::lock_guard lock(cache().mutex);
  return cache().entries.size();
}

} // namespace selvor::script
