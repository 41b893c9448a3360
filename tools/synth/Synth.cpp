/*
 * Turns descriptions of tones and noise into samples and saves them as WAV files. Each Add works
 * out a frequency and an envelope gain per sample and passes the product to Mix, which sums it
 * into the shared sample vector, so sounds may overlap and exceed 1. LowPass, Echo, Normalise and
 * Finish then rework the whole vector in place, so they affect only what was added before them.
 * WriteWav clamps whatever level remains.
 */
#include "tools/synth/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>

namespace synth {
namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

// A few harmonics only: soft edges and no aliasing at the pitches we use.
float Oscillator(Wave wave, float phase) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(phase);
    case Wave::Triangle: {
      const float x = phase / TwoPi;
      // Starts at a trough, not at zero: phase 0 gives -1, half a turn gives 1.
      return 4.0f * std::abs(x - std::floor(x + 0.5f)) - 1.0f;
    }
    case Wave::Square: {
      float s = 0.0f;
      for (int n = 1; n <= 7; n += 2) s += std::sin(phase * n) / n;
      return s * 0.9f;
    }
    case Wave::Saw: {
      float s = 0.0f;
      for (int n = 1; n <= 6; ++n) s += std::sin(phase * n) / n;
      return s * 0.55f;
    }
  }
  return 0.0f;
}

// Deterministic white noise in [-1, 1].
struct Rng {
  uint32_t state;
  float Next() {
    // Unsigned overflow wraps by design. The top 24 bits fit a float exactly, and the low bits of
    // such a generator repeat soonest.
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
};

void PutLe(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

float Envelope::At(float t, float length) const {
  if (t < 0.0f) return 0.0f;
  auto held = [&](float u) {
    // With a zero Attack this is never true, so nothing divides by zero.
    if (u < Attack) return u / Attack;
    const float d = u - Attack;
    // After one Decay, e^-5 or about 0.7% of the drop remains; the curve nears Sustain without
    // landing on it.
    if (Exponential) return Sustain + (1.0f - Sustain) * std::exp(-5.0f * d / std::max(Decay, 1e-4f));
    return d >= Decay ? Sustain : 1.0f - (1.0f - Sustain) * d / std::max(Decay, 1e-4f);
  };
  if (t < length) return held(t);
  if (Release <= 0.0f || t >= length + Release) return 0.0f;
  const float r = (t - length) / Release;
  // Release starts from the level reached at the note's end, even in mid-attack, so there is no
  // jump. Halfway through, a quarter of that level is left.
  return held(length) * (1.0f - r) * (1.0f - r);
}

Buffer::Buffer(float seconds) : samples(static_cast<size_t>(std::ceil(seconds * SampleRate)), 0.0f) {}

// Without wrap, samples past the end are dropped. With it, the modulo lets a tail longer than the
// clip go round several times.
void Buffer::Mix(size_t index, float value, bool wrap) {
  if (index < samples.size())
    samples[index] += value;
  else if (wrap && !samples.empty())
    samples[index % samples.size()] += value;
}

void Buffer::Add(const Tone& tone, float at, bool wrap) {
  const float tail = tone.Env.Tail(tone.Length);
  const size_t start = static_cast<size_t>(std::max(0.0f, at) * SampleRate);
  const size_t count = static_cast<size_t>(tail * SampleRate);
  const float endHz = tone.EndHz > 0.0f ? tone.EndHz : tone.StartHz;
  float phase = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / SampleRate;
    const float glide = std::min(t / (tone.Glide > 0.0f ? tone.Glide : tone.Length), 1.0f);
    // Equal times give equal ratios: 200 to 800 Hz passes 400 Hz halfway. StartHz must not be
    // zero.
    float hz = tone.StartHz * std::pow(endHz / tone.StartHz, glide);
    if (tone.VibratoHz > 0.0f) hz *= 1.0f + tone.VibratoDepth * std::sin(TwoPi * tone.VibratoHz * t);
    // Phase is accumulated, not computed from t, so a changing frequency bends the wave without
    // jumps. Dropping whole turns keeps the float precise.
    phase += TwoPi * hz / SampleRate;
    if (phase > TwoPi) phase -= TwoPi;
    Mix(start + i, tone.Gain * tone.Env.At(t, tone.Length) * Oscillator(tone.Shape, phase), wrap);
  }
}

void Buffer::Add(const Noise& noise, float at, uint32_t seed, bool wrap) {
  Rng rng{seed * 2654435761u + 12345u};
  const float tail = noise.Env.Tail(noise.Length);
  const size_t start = static_cast<size_t>(std::max(0.0f, at) * SampleRate);
  const size_t count = static_cast<size_t>(tail * SampleRate);
  // Chamberlin state-variable filter; its band-pass output is the sound.
  float low = 0.0f, band = 0.0f;
  // Resonance 0.7 gives damping 0.6; the clamp keeps it at 0.06 or more, so the filter's ringing
  // dies away.
  const float damping = 2.0f * (1.0f - std::clamp(noise.Resonance, 0.0f, 0.97f));
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / SampleRate;
    const float sweep = std::min(t / noise.Length, 1.0f);
    // The cap of 7350 Hz holds f at 1 or below, where this filter stays stable.
    const float hz = std::min(noise.StartHz * std::pow(noise.EndHz / noise.StartHz, sweep), SampleRate / 6.0f);
    const float f = 2.0f * std::sin(std::numbers::pi_v<float> * hz / SampleRate);
    const float high = rng.Next() - low - damping * band;
    // Order matters: high uses the previous low and band, while low takes the new band.
    band += f * high;
    low += f * band;
    Mix(start + i, noise.Gain * noise.Env.At(t, noise.Length) * band, wrap);
  }
}

void Buffer::Bell(float hz, float at, float length, float gain) {
  // Partials of a small struck bar: the fundamental rings longest.
  const struct {
    float Ratio, Gain, Decay;
  } partials[] = {{1.0f, 1.0f, 1.0f}, {2.0f, 0.35f, 0.6f}, {2.76f, 0.18f, 0.4f}, {5.4f, 0.08f, 0.2f}};
  for (const auto& p : partials) {
    Tone t;
    t.StartHz = hz * p.Ratio;
    t.Length = length * p.Decay;
    t.Gain = gain * p.Gain;
    // Decay equals the partial's own length, so it has almost faded when the short release begins.
    t.Env = {.Attack = 0.002f, .Decay = length * p.Decay, .Sustain = 0.0f, .Release = 0.02f, .Exponential = true};
    Add(t, at);
  }
}

void Buffer::LowPass(float cutoffHz) {
  // Maps the cutoff to a step between 0 and 1; 1000 Hz gives about 0.13.
  const float a = 1.0f - std::exp(-TwoPi * cutoffHz / SampleRate);
  float y = 0.0f;
  for (float& s : samples) {
    y += a * (s - y);
    s = y;
  }
}

void Buffer::Echo(float delaySeconds, float feedback, float mix) {
  const size_t delay = static_cast<size_t>(delaySeconds * SampleRate);
  if (delay == 0 || delay >= samples.size()) return;
  std::vector<float> wet(samples.size(), 0.0f);
  // Reading wet back makes the repeats: feedback 0.5 gives echoes at 0.5, 0.25 and so on. This
  // must run forwards, and echoes past the end are lost.
  for (size_t i = delay; i < samples.size(); ++i) wet[i] = (samples[i - delay] + wet[i - delay]) * feedback;
  for (size_t i = 0; i < samples.size(); ++i) samples[i] += mix * wet[i];
}

void Buffer::Normalise(float peak) {
  float loudest = 0.0f;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  if (loudest <= 0.0f) return;
  for (float& s : samples) s *= peak / loudest;
}

void Buffer::Finish(float peak, float fadeSeconds) {
  Normalise(peak);
  // At most half the clip, so the two fades never overlap; the default is 176 samples.
  const size_t fade = std::min(samples.size() / 2, static_cast<size_t>(fadeSeconds * SampleRate));
  for (size_t i = 0; i < fade; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(fade);
    samples[i] *= g;
    samples[samples.size() - 1 - i] *= g;
  }
}

float Pitch(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

float Note(const char* name, int octave) {
  // Octave numbers change at C, so C to G lie below the A of their octave. C5 is -9 + 12 = 3
  // semitones above A4, about 523 Hz. The name must start with A to G, in either case.
  static constexpr int FromA[] = {0, 2, -9, -7, -5, -4, -2};  // A B C D E F G
  int semis = FromA[std::toupper(static_cast<unsigned char>(name[0])) - 'A'];
  if (name[1] == '#') ++semis;
  if (name[1] == 'b') --semis;
  return Pitch(semis + 12 * (octave - 4));
}

bool WriteWav(const std::string& path, const Buffer& buffer) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "synth: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const auto& samples = buffer.Samples();
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36.
  PutLe(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);              // fmt chunk size
  PutLe(out, 1, 2);               // PCM
  PutLe(out, 1, 2);               // mono
  PutLe(out, SampleRate, 4);
  PutLe(out, SampleRate * 2, 4);  // bytes per second
  PutLe(out, 2, 2);               // block align
  PutLe(out, 16, 2);              // bits per sample
  out.write("data", 4);
  PutLe(out, dataBytes, 4);
  for (float s : samples) {
    const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    PutLe(out, static_cast<uint16_t>(v), 2);
  }
  // Flushing first brings errors in buffered writes to light before the check.
  out.flush();
  if (!out) {
    std::fprintf(stderr, "synth: writing %s failed\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace synth
