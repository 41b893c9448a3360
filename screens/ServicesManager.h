#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "play/CoinManager.h"
#include "play/SoundManager.h"

namespace quillmoor {

/// The persistent services object: holds the long-lived managers so every
/// screen and scene reaches them through Instance(). Its object is kept
/// across scene loads from the moment it is created; there is one, and a
/// second one created later (a scene built again) removes itself so the
/// running wallet and music stay where they are.
class ServicesManager : public platform::ComponentOf<ServicesManager> {
 public:
  /// The live services object, or null before it exists.
  static ServicesManager* Instance() { return instance; }

  // Settings: the managers on this object's tree.
  platform::Ref<quillmoor::SoundManager> soundManager;
  platform::Ref<quillmoor::CoinManager> coinManager;

  /// The managers, or null when missing.
  quillmoor::SoundManager* SoundManager() const { return soundManager.Get(); }
  quillmoor::CoinManager* CoinManager() const { return coinManager.Get(); }

  void OnCreate() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& map) override;

 private:
  static inline ServicesManager* instance = nullptr;
};

}  // namespace quillmoor
