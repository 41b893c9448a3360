#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A tiny offline synthesiser for the game's sound effects and music: a mono
// float buffer that notes, sweeps and noise are mixed into, a few filters and
// a 16-bit WAV writer. Everything is deterministic, so a rebuild produces the
// same files byte for byte.
namespace synth {

constexpr int SampleRate = 44100;

/// Waveforms of the tone generator. Square and saw are band-limited by a few
/// harmonics only, which keeps them soft, closer to a toy than to a buzzer.
enum class Wave { Sine, Triangle, Square, Saw };

/// Attack, decay to a sustain level, release; seconds. A note lasts as long as
/// given and its release starts at its end.
struct Envelope {
  float Attack = 0.005f;
  float Decay = 0.1f;
  float Sustain = 0.0f;
  float Release = 0.05f;
  /// Exponential decay curve: a plucked or struck sound instead of a ramp.
  bool Exponential = true;
  /// Gain at t seconds into a note of the given length (0 after the release).
  float At(float t, float length) const;
  /// How long the note sounds including its release.
  float Tail(float length) const { return length + Release; }
};

/// One tone: frequency gliding (exponentially) from Start to End hertz,
/// optional vibrato, an envelope and a gain.
struct Tone {
  Wave Shape = Wave::Sine;
  float StartHz = 440.0f;
  float EndHz = 0.0f;  // 0: no glide
  /// Seconds until the release starts.
  float Length = 0.2f;
  float Gain = 0.5f;
  Envelope Env;
  float VibratoHz = 0.0f;
  float VibratoDepth = 0.0f;  // fraction of the frequency
  /// Seconds the glide takes; 0: the whole length. A pluck rings long after
  /// its quick pitch bend.
  float Glide = 0.0f;
};

/// Noise shaped by a band-pass whose centre sweeps from Start to End hertz.
struct Noise {
  float Length = 0.2f;
  float Gain = 0.3f;
  float StartHz = 1000.0f;
  float EndHz = 1000.0f;
  float Resonance = 0.7f;  // 0.1 (wide) … 0.95 (whistly)
  Envelope Env;
};

/// A mono clip being built.
class Buffer {
 public:
  explicit Buffer(float seconds);

  float Seconds() const { return static_cast<float>(samples.size()) / SampleRate; }
  std::vector<float>& Samples() { return samples; }
  const std::vector<float>& Samples() const { return samples; }

  /// Mixes a tone starting at `at` seconds. With wrap, what runs past the end
  /// continues at the start (seamless music loops).
  void Add(const Tone& tone, float at, bool wrap = false);
  /// Mixes band-passed noise starting at `at` seconds.
  void Add(const Noise& noise, float at, uint32_t seed, bool wrap = false);
  /// A bell: a tone with quieter inharmonic partials, for chimes and stars.
  void Bell(float hz, float at, float length, float gain);

  /// One-pole low-pass over the whole clip (a duller, softer sound).
  void LowPass(float cutoffHz);
  /// Feedback echo: a little space around chimes.
  void Echo(float delaySeconds, float feedback, float mix);
  /// Scales so the loudest sample is at `peak`, then fades the first and last
  /// few milliseconds so the clip starts and ends without a click.
  void Finish(float peak, float fadeSeconds = 0.004f);
  /// Scales without fading the ends (loops must join without a dip).
  void Normalise(float peak);

 private:
  void Mix(size_t index, float value, bool wrap);
  std::vector<float> samples;
};

/// Equal-tempered pitch: semitones from A4 (440 Hz).
float Pitch(int semitonesFromA4);
/// Note names for readability: Note("C", 5) is C5.
float Note(const char* name, int octave);

/// Writes 16-bit mono PCM; false with a message on stderr when it cannot.
bool WriteWav(const std::string& path, const Buffer& buffer);

}  // namespace synth
