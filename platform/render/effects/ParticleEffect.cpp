/*
 * Simulates short-lived sprites on the CPU and queues one camera-facing quad for each live one.
 * Play resets the emission clock and releases the burst; each update runs Simulate, which moves
 * and ages particles, removes expired ones and emits new ones at the set rate; Submit turns the
 * rest into draw items. Particles can outlive emission. Random values come from one shared source,
 * so changing the order or number of draws changes what a seeded run shows.
 */
#include "platform/render/effects/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/render/effects/SpriteArt.h"

namespace platform {

namespace {
const int ColorId = PropertyToID("_Color");

// A unit direction within `spread` degrees of `axis`, uniform over the cap.
glm::vec3 DirectionInCone(glm::vec3 axis, float spreadDegrees, RandomSource& random) {
  const glm::vec3 up = glm::length(axis) > 1e-6f ? glm::normalize(axis) : glm::vec3(0, 1, 0);
  const float cosMax = std::cos(glm::radians(std::clamp(spreadDegrees, 0.0f, 180.0f)));
  // Equal steps in the cosine cover equal areas of a sphere, so drawing the cosine evenly avoids
  // crowding near the axis. A spread of 180 gives cosMax −1 and the whole sphere; 0 gives 1 and
  // the axis itself.
  const float cosTheta = 1.0f - random.Value() * (1.0f - cosMax);
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = random.Value() * 6.2831853f;
  // The helper must not be parallel to up, or the cross product would be zero and could not be
  // normalised.
  const glm::vec3 helper = std::abs(up.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 side = glm::normalize(glm::cross(helper, up));
  const glm::vec3 other = glm::cross(up, side);
  return up * cosTheta + (side * std::cos(phi) + other * std::sin(phi)) * sinTheta;
}
}  // namespace

ParticleSettings ParticleSettings::Preset(ParticleStyle style) {
  ParticleSettings s;
  s.Style = style;
  switch (style) {
    case ParticleStyle::Burst:
      s.BurstCount = 24;
      s.Lifetime = 0.5f;
      s.Speed = 3.0f;
      s.Drag = 3.0f;
      s.StartSize = 0.18f;
      s.EndSize = 0.0f;
      break;
    case ParticleStyle::Confetti:
      s.BurstCount = 40;
      s.Lifetime = 1.6f;
      s.Speed = 5.0f;
      s.Spread = 40.0f;
      s.Gravity = 6.0f;
      s.Drag = 1.5f;
      s.StartSize = 0.14f;
      s.EndSize = 0.12f;
      s.EndColor = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
      s.Spin = 360.0f;
      s.Palette = {{1.0f, 0.36f, 0.42f, 1.0f}, {1.0f, 0.8f, 0.2f, 1.0f}, {0.3f, 0.8f, 0.5f, 1.0f},
                   {0.3f, 0.6f, 1.0f, 1.0f},   {0.8f, 0.45f, 1.0f, 1.0f}};
      break;
    case ParticleStyle::Spray:
      s.BurstCount = 0;
      s.Rate = 40.0f;
      s.Duration = 1.0f;
      s.Lifetime = 0.7f;
      s.Speed = 3.5f;
      s.Spread = 15.0f;
      s.Gravity = 5.0f;
      s.StartSize = 0.12f;
      s.EndSize = 0.2f;
      s.StartColor = glm::vec4(0.8f, 0.95f, 1.0f, 0.9f);
      s.EndColor = glm::vec4(0.8f, 0.95f, 1.0f, 0.0f);
      break;
    case ParticleStyle::Trail:
      s.BurstCount = 0;
      s.Rate = 30.0f;
      s.Duration = 1.0f;
      s.Loop = true;
      s.Lifetime = 0.4f;
      s.Speed = 0.2f;
      s.StartSize = 0.12f;
      s.EndSize = 0.0f;
      break;
  }
  return s;
}

const std::shared_ptr<const Sprite>& ParticleEffect::GetSprite() const {
  return sprite ? sprite : SpriteArt::SoftDot();
}

void ParticleEffect::Play() {
  emitting = true;
  emitTime = 0.0f;
  emitDebt = 0.0f;
  Emit(Settings.BurstCount);
  // With no rate and no loop the burst is all there is, so emission ends here and IsPlaying
  // depends on the live particles alone.
  if (Settings.Rate <= 0.0f && !Settings.Loop) emitting = false;
}

void ParticleEffect::Stop(bool clear) {
  emitting = false;
  if (clear) particles.clear();
}

void ParticleEffect::Emit(int count) {
  RandomSource& random = Random::Source();
  const glm::vec3 origin = GetTransform().Position();
  const glm::vec3 axis = GetTransform().TransformDirection(Settings.Direction);
  for (int i = 0; i < count && static_cast<int>(particles.size()) < Settings.MaxParticles; ++i) {
    Particle p;
    p.Position = origin;
    const float speed = Settings.Speed * (1.0f + random.Range(-Settings.Jitter, Settings.Jitter));
    p.Velocity = DirectionInCone(axis, Settings.Spread, random) * speed;
    // The floor keeps Lifetime above zero, since SizeAt and Submit divide by it.
    p.Lifetime = std::max(0.01f, Settings.Lifetime * (1.0f + random.Range(-Settings.Jitter, Settings.Jitter)));
    p.Colour = Settings.Palette.empty() ? glm::vec4(1.0f)
                                        : Settings.Palette[static_cast<size_t>(
                                              random.Range(0, static_cast<int>(Settings.Palette.size())))];
    p.Angle = Settings.Spin != 0.0f ? random.Range(0.0f, 360.0f) : 0.0f;
    p.SpinSpeed = Settings.Spin * (random.Value() < 0.5f ? -1.0f : 1.0f);
    particles.push_back(p);
  }
}

void ParticleEffect::Simulate(float seconds) {
  if (seconds <= 0.0f) return;
  for (Particle& p : particles) {
    p.Age += seconds;
    p.Velocity.y -= Settings.Gravity * seconds;
    // Without the floor a long step would reverse the motion: Drag 3 over 0.5 s gives a factor of
    // −0.5.
    p.Velocity *= std::max(0.0f, 1.0f - Settings.Drag * seconds);
    p.Position += p.Velocity * seconds;
    p.Angle += p.SpinSpeed * seconds;
  }
  // Removing the dead before emitting frees room under MaxParticles; particles emitted below are
  // first aged in the next step.
  std::erase_if(particles, [](const Particle& p) { return p.Age >= p.Lifetime; });

  if (!emitting) return;
  emitTime += seconds;
  if (Settings.Rate > 0.0f) {
    // The fraction of a particle is carried over so that the rate holds at any step length: Rate
    // 30 with 0.05 s steps adds 1.5, which emits 1, then 2, then 1 again.
    emitDebt += Settings.Rate * seconds;
    const int due = static_cast<int>(emitDebt);
    emitDebt -= static_cast<float>(due);
    Emit(due);
  }
  // The small tolerance lets emission end on the expected step even if the summed step times fall
  // just short of Duration.
  if (emitTime >= Settings.Duration - static_cast<float>(Time::Epsilon)) {
    if (Settings.Loop && Settings.Duration > 0.0f) {
      emitTime = 0.0f;
    } else if (!Settings.Loop) {
      emitting = false;
    }
  }
}

void ParticleEffect::OnUpdate() { Simulate(Time::Delta()); }

void ParticleEffect::OnDisable() { Stop(true); }

float ParticleEffect::SizeAt(const Particle& p) const {
  const float t = std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f);
  return Settings.StartSize + (Settings.EndSize - Settings.StartSize) * t;
}

void ParticleEffect::Submit(RenderQueue& queue, const Camera& camera) const {
  if (particles.empty()) return;
  const std::shared_ptr<const Sprite>& picture = GetSprite();
  // The blocks must outlive this frame's pass, so they are kept here and only
  // resized (never shrunk below what is drawn) between frames.
  if (tints.size() < particles.size()) tints.resize(particles.size());
  const glm::mat4 facing = glm::mat4_cast(camera.GetTransform().Rotation());
  for (size_t i = 0; i < particles.size(); ++i) {
    const Particle& p = particles[i];
    const float t = std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f);
    tints[i].Clear();
    tints[i].SetColor(ColorId, p.Colour * (Settings.StartColor + (Settings.EndColor - Settings.StartColor) * t));
    const float size = SizeAt(p);
    // The matrices apply to the quad from right to left: scale, spin about its own z axis, turn to
    // match the camera, then move into place. Spinning before the camera's rotation keeps it about
    // the view axis.
    glm::mat4 model = glm::translate(glm::mat4(1.0f), p.Position) * facing;
    model = glm::rotate(model, glm::radians(p.Angle), glm::vec3(0, 0, 1));
    // Dividing by the sprite's width makes size the drawn width, with the height in proportion:
    // size 0.2 and a sprite 0.5 wide give a scale of 0.4.
    model = glm::scale(model, glm::vec3(size / std::max(picture->Size().x, 1e-6f)));
    queue.Submit({picture->Quad().get(), picture->SharedMaterial().get(), model, &tints[i]});
  }
}

}  // namespace platform
