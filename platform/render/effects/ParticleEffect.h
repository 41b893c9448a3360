#pragma once
#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Material.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/effects/Sprite.h"

namespace platform {

/// The looks the game's effects are made from.
enum class ParticleStyle {
  Burst,     ///< a ring of sparks flying out at once and fading
  Confetti,  ///< bright flakes thrown up, tumbling down in many colours
  Spray,     ///< a steady fountain along Direction while playing
  Trail,     ///< puffs left behind where the object has been
};

/// What an effect emits and how its particles move. Times are seconds of
/// game time, distances world units.
struct ParticleSettings {
  ParticleStyle Style = ParticleStyle::Burst;
  /// Particles emitted at once when played.
  int BurstCount = 24;
  /// Particles per second while emitting, after the burst.
  float Rate = 0.0f;
  /// How long emission lasts; with Loop it starts over instead of ending.
  float Duration = 0.0f;
  bool Loop = false;
  float Lifetime = 0.6f;
  /// Each particle's lifetime and speed vary by up to this fraction either way.
  float Jitter = 0.3f;
  float Speed = 3.0f;
  /// Main direction of emission and the half-angle of the cone around it, in
  /// degrees (180: every direction).
  glm::vec3 Direction{0.0f, 1.0f, 0.0f};
  float Spread = 180.0f;
  /// Downward pull, world units per second squared.
  float Gravity = 0.0f;
  /// Fraction of the velocity lost per second.
  float Drag = 0.0f;
  float StartSize = 0.2f;
  float EndSize = 0.0f;
  glm::vec4 StartColor{1.0f};
  glm::vec4 EndColor{1.0f, 1.0f, 1.0f, 0.0f};
  /// When not empty, each particle takes one of these (times the fade from
  /// StartColor to EndColor) at random.
  std::vector<glm::vec4> Palette;
  /// Turning speed of each particle about the view axis, degrees per second
  /// (random sign).
  float Spin = 0.0f;
  /// Particles never exceed this many; emission beyond it is dropped.
  int MaxParticles = 256;

  /// Sensible settings for each style.
  static ParticleSettings Preset(ParticleStyle style);
};

/// A simple particle effect: Play starts it, Stop ends it, IsPlaying tells
/// whether anything is still emitting or alive. Particles live in world
/// space (a moving trail leaves its puffs behind), move by game time and take
/// their randomness from the game's random source, so a seeded run plays the
/// same effect every time. Each particle is a camera-facing sprite quad, all
/// of one effect drawn in one instanced call. Deactivating the object clears
/// the effect, so a pooled effect starts clean.
class ParticleEffect : public ComponentOf<ParticleEffect, Renderer> {
 public:
  struct Particle {
    glm::vec3 Position{0.0f};
    glm::vec3 Velocity{0.0f};
    glm::vec4 Colour{1.0f};
    float Age = 0.0f;
    float Lifetime = 1.0f;
    float Angle = 0.0f;  ///< degrees about the view axis
    float SpinSpeed = 0.0f;
  };

  ParticleEffect() = default;
  explicit ParticleEffect(ParticleSettings settings) : Settings(std::move(settings)) {}
  /// Clones copy the settings and the picture, not the running particles.
  ParticleEffect(const ParticleEffect& other) : ComponentOf(other), Settings(other.Settings), sprite(other.sprite) {}

  ParticleSettings Settings;

  /// The picture of one particle; a soft round dot when none is set.
  void SetSprite(std::shared_ptr<const Sprite> value) { sprite = std::move(value); }
  const std::shared_ptr<const Sprite>& GetSprite() const;

  /// Starts (or restarts) emission at the object's position: the burst
  /// comes out at once, then Rate per second for Duration.
  void Play();
  /// Stops emitting. With clear the particles vanish too; otherwise they live
  /// out their lifetimes and IsPlaying stays true until the last is gone.
  void Stop(bool clear = true);
  /// True while emitting or while any particle is alive.
  bool IsPlaying() const { return emitting || !particles.empty(); }
  bool IsEmitting() const { return emitting; }
  int ParticleCount() const { return static_cast<int>(particles.size()); }
  const std::vector<Particle>& Particles() const { return particles; }

  /// Advances the effect by this many seconds (the update does this each
  /// frame with the game-time delta).
  void Simulate(float seconds);

  void OnUpdate() override;
  void OnDisable() override;
  void Submit(RenderQueue& queue, const Camera& camera) const override;

 private:
  void Emit(int count);
  float SizeAt(const Particle& p) const;

  std::shared_ptr<const Sprite> sprite;
  std::vector<Particle> particles;
  bool emitting = false;
  float emitTime = 0.0f;
  float emitDebt = 0.0f;
  mutable std::vector<MaterialPropertyBlock> tints;
};

}  // namespace platform
