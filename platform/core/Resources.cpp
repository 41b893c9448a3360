/*
 * Finds asset files under an ordered list of root folders and turns names into shared typed
 * objects. A load checks the cache, then runs the loader registered for the type, and stores the
 * result only on success. The roots, loaders and cache are function-local statics, built on first
 * use and shared by every caller.
 */
#include "platform/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

#ifndef QM_ASSET_ROOT
#define QM_ASSET_ROOT "assets"
#endif
#ifndef QM_GENERATED_ASSET_ROOT
#define QM_GENERATED_ASSET_ROOT "generated/assets"
#endif

namespace platform {
namespace {

std::vector<std::string>& RootList() {
  static std::vector<std::string> roots{QM_ASSET_ROOT, QM_GENERATED_ASSET_ROOT};
  return roots;
}

std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>>& Cache() {
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
  return cache;
}

}  // namespace

void Resources::SetRoots(std::vector<std::string> roots) {
  RootList() = std::move(roots);
  // Cached objects may have come from the old roots.
  ClearCache();
}

const std::vector<std::string>& Resources::Roots() { return RootList(); }

std::optional<std::string> Resources::FindFile(const std::string& relativePath) {
  // Names come from code and data; refuse anything that would leave the roots.
  const std::filesystem::path rel(relativePath);
  if (rel.is_absolute()) return std::nullopt;
  // Compares whole path parts: "a/../b" is refused, while a file named "a..b" passes.
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  for (const auto& root : RootList()) {
    std::filesystem::path p = std::filesystem::path(root) / rel;
    std::error_code ec;
    // With the error code overload, a path that cannot be examined counts as not found instead of
    // throwing.
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return std::nullopt;
}

std::optional<std::string> Resources::ReadText(const std::string& relativePath) {
  auto path = FindFile(relativePath);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::type_index, Resources::ErasedLoader>& Resources::Loaders() {
  static std::map<std::type_index, ErasedLoader> loaders;
  return loaders;
}

std::shared_ptr<const void> Resources::LoadErased(std::type_index type, const std::string& name) {
  // The type is part of the key, so one name loaded as two types gives two entries.
  auto key = std::make_pair(type, name);
  if (auto it = Cache().find(key); it != Cache().end()) return it->second;
  auto loader = Loaders().find(type);
  if (loader == Loaders().end()) {
    Log::Warning("Resource '" + name + "': no loader for its type");
    return nullptr;
  }
  std::shared_ptr<const void> loaded = loader->second(name);
  // Failures are not cached, so the next call runs the loader and warns again.
  if (!loaded) {
    Log::Warning("Resource '" + name + "' is missing or unreadable");
    return nullptr;
  }
  Cache()[key] = loaded;
  return loaded;
}

void Resources::ClearCache() { Cache().clear(); }

}  // namespace platform
