#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace quillmoor {

/// The game's views. The values are fixed; no view has 3 or 6.
enum class ViewType : int32_t {
  IAP_VIEW = 0,
  HOME_VIEW = 1,
  LEADERBOARD_VIEW = 2,
  LOADING_VIEW = 4,
  INGAME_VIEW = 5,
  ENDGAME_VIEW = 7,
  LEVEL_VIEW = 8,
};

/// Base of every view: a UI panel shown by OnShow and reset and hidden by
/// OnClose. Derive through platform::ComponentOf<Derived, BaseViewController>.
class BaseViewController : public platform::Component {
 public:
  /// Which view this is (a template setting).
  ViewType viewType = ViewType::HOME_VIEW;
  ViewType GetViewType() const { return viewType; }

  /// Lays the view out and starts its entry animations.
  virtual void OnShow() {}
  /// Puts the panels back in their hidden starting state, undoes what
  /// OnShow subscribed and, last, deactivates the view's object.
  virtual void OnClose() {}

  /// Leaves for another scene after `delay` seconds of game time. Until the
  /// loading scene exists the scene is loaded directly; an unknown scene
  /// name is refused with a warning and the view stays as it is.
  void LoadScene(std::string sceneName, float delay);

 protected:
  BaseViewController() = default;
  BaseViewController(const BaseViewController&) = default;

 private:
  platform::Task CRLoadScene(std::string sceneName, float delay);
};

/// Whatever shows one view at a time for the whole game (the view manager).
/// It registers itself while it lives; the play scene asks it for the
/// in-game and end views.
class ViewPresenter {
 public:
  /// The registered presenter, or null.
  static ViewPresenter* Current() { return current; }

  /// Closes the current view and shows the one of that type.
  virtual void OnShowView(ViewType viewType) = 0;

 protected:
  ViewPresenter() = default;
  ViewPresenter(const ViewPresenter&) = default;
  virtual ~ViewPresenter() { Unregister(); }
  void Register() { current = this; }
  void Unregister() {
    if (current == this) current = nullptr;
  }

 private:
  static inline ViewPresenter* current = nullptr;
};

}  // namespace quillmoor
