#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::script {

// One package a Postman script can load with pm.require: JavaScript kept with the collection.
struct PackageSource {
  // Absent reads as the empty text.
  std::optional<std::string> source;
  // Why the package could not be read; requiring it then fails with this reason.
  std::optional<std::string> load_error;
};

// By package name, in byte order.
using ScriptPackages = std::map<std::string, PackageSource, std::less<>>;

// Where the script host finds the packages of a collection. Packages come only from what the
// user keeps with the collection; nothing is ever downloaded.
class ScriptPackageLibrary {
public:
  virtual ~ScriptPackageLibrary() = default;
  // The library for the scripts of a request of this collection; none when the collection has
  // no package library (pm.require is then undefined).
  virtual std::shared_ptr<const ScriptPackages> packages_for(std::string_view collection_id) = 0;
};

} // namespace selvor::script
