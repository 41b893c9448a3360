#pragma once
#include <memory>
#include <string>

struct Mix_Chunk;

namespace platform {

/// A decoded sound, ready to mix. Clips are loaded by name from the asset
/// folders ("button" is "Audio/button.wav"), once, and shared.
class AudioClip {
 public:
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  /// The clip "Audio/<name>.wav" from the asset folders (the build writes the
  /// game's clips there), shared between callers; null with one warning when
  /// the file is missing or unreadable. Opens the audio device if needed.
  static std::shared_ptr<const AudioClip> Load(const std::string& name);
  /// Reads a WAV (or any format the mixer reads) from a path; null with a
  /// warning when it cannot.
  static std::shared_ptr<AudioClip> FromFile(const std::string& path, std::string name = "");

  const std::string& Name() const { return name; }
  /// Seconds of sound; 0 when the device is unavailable (the clip is silent).
  float Length() const { return length; }
  /// The mixer's copy; null when the device is unavailable.
  Mix_Chunk* Chunk() const { return chunk; }

 private:
  AudioClip() = default;
  static std::shared_ptr<AudioClip> Read(const std::string& path, std::string name, bool warn);
  std::string name;
  Mix_Chunk* chunk = nullptr;
  float length = 0.0f;
};

}  // namespace platform
