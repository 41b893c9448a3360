#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace platform {

/// Resources by name ("Levels/Level_3", "PuzzleColorConfig"), read from the
/// asset folders through a loader registered per type. A missing or
/// unreadable resource gives null and one warning naming it.
class Resources {
 public:
  /// Turns a resource name into an object; null when it cannot.
  template <class T>
  using Loader = std::function<std::shared_ptr<T>(const std::string& name)>;

  /// Asset folders searched in order (the build's assets, then generated ones).
  static void SetRoots(std::vector<std::string> roots);
  static const std::vector<std::string>& Roots();
  /// The full path of a file under the first root that has it.
  static std::optional<std::string> FindFile(const std::string& relativePath);
  /// The whole text of a packaged file, or none when it is missing.
  static std::optional<std::string> ReadText(const std::string& relativePath);

  template <class T>
  static void RegisterLoader(Loader<T> loader) {
    Loaders()[std::type_index(typeid(T))] = [loader](const std::string& name) -> std::shared_ptr<void> {
      return loader(name);
    };
  }

  /// Loads (once; later calls share the object) the named resource of type T.
  template <class T>
  static std::shared_ptr<const T> Load(const std::string& name) {
    return std::static_pointer_cast<const T>(LoadErased(std::type_index(typeid(T)), name));
  }

  /// Forgets loaded resources (tests that rewrite asset files).
  static void ClearCache();

 private:
  using ErasedLoader = std::function<std::shared_ptr<void>(const std::string&)>;
  static std::map<std::type_index, ErasedLoader>& Loaders();
  static std::shared_ptr<const void> LoadErased(std::type_index type, const std::string& name);
};

}  // namespace platform
