#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

class Engine;
class Scene;
class SceneObject;

/// Templates: object trees built by code, kept out of every scene on an
/// inactive shelf so their components never run. Instantiate clones them.
class TemplateLibrary {
 public:
  using Builder = std::function<void(SceneObject& root)>;

  explicit TemplateLibrary(Engine& engine);
  ~TemplateLibrary();

  /// Registers how to build the template; it is built on first Get.
  void Register(const std::string& name, Builder builder);
  bool IsRegistered(const std::string& name) const;
  /// The template's root, built on first use; null with a warning when unknown.
  SceneObject* Get(const std::string& name);
  /// A new empty template root on the shelf (for templates built directly).
  SceneObject& CreateRoot(const std::string& name);

 private:
  Engine& engine;
  std::unique_ptr<Scene> shelfScene;
  SceneObject* shelf = nullptr;
  std::map<std::string, Builder> builders;
  std::map<std::string, SceneObject*> built;
};

}  // namespace platform
