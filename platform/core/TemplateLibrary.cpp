/*
 * Keeps one builder function per name, runs it when Get first asks for that name, and hands out
 * the same root from then on. The roots hang below a deactivated object in a scene that the
 * library owns.
 */
#include "platform/core/TemplateLibrary.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace platform {

TemplateLibrary::TemplateLibrary(Engine& e) : engine(e), shelfScene(std::make_unique<Scene>(e, "Templates")) {
  shelf = &shelfScene->CreateObject("TemplateShelf");
  shelf->SetActive(false);
}

TemplateLibrary::~TemplateLibrary() = default;

// Registering a name again replaces its builder, but a template already built stays as it is.
void TemplateLibrary::Register(const std::string& name, Builder builder) { builders[name] = std::move(builder); }

bool TemplateLibrary::IsRegistered(const std::string& name) const { return builders.count(name) > 0; }

SceneObject& TemplateLibrary::CreateRoot(const std::string& name) {
  return shelfScene->CreateObject(name, &shelf->Transform());
}

SceneObject* TemplateLibrary::Get(const std::string& name) {
  if (auto it = built.find(name); it != built.end()) return it->second;
  auto b = builders.find(name);
  if (b == builders.end()) {
    Log::Warning("Template '" + name + "' is not registered");
    return nullptr;
  }
  SceneObject& root = CreateRoot(name);
  // Stored before the builder runs, so a builder that asks for its own name gets the unfinished
  // root instead of recursing without end.
  built[name] = &root;
  b->second(root);
  return &root;
}

}  // namespace platform
