/*
 * Builds the game's sounds from code, with one function for each clip. A builder sizes a Buffer in
 * seconds, mixes in tones, noise and bells at their start times, applies any filter or echo to the
 * mix, and closes with Finish, or with Normalise in the case of the music loop. Pluck and Held
 * shape the voices: the first for notes that die away, the second for notes that last. AllClips
 * pairs the builders with their names and stores the functions themselves, so fetching the table
 * renders nothing.
 */
#include "tools/synth/Clips.h"

#include <cmath>

namespace synth {
namespace {

// Sustain is zero, so the note fades over `decay` even while its Length is still running. Use it
// for struck or plucked sounds.
Envelope Pluck(float decay, float release = 0.03f) {
  return {.Attack = 0.003f, .Decay = decay, .Sustain = 0.0f, .Release = release, .Exponential = true};
}

// The decay is fixed at 0.08 s, after which the note stays at `sustain`. An attack of 0.15 s
// therefore reaches the steady level at 0.23 s, so a voice needs a Length beyond that to be held
// at all.
Envelope Held(float attack, float sustain, float release) {
  return {.Attack = attack, .Decay = 0.08f, .Sustain = sustain, .Release = release, .Exponential = true};
}

// A soft tick at the start of a sound gives it a clear onset.
void Tick(Buffer& b, float at, float gain, uint32_t seed) {
  // The caller passes the seed, as the noise in this code is given explicit seeds rather than
  // drawing on a shared random state.
  b.Add(Noise{.Length = 0.01f, .Gain = gain, .StartHz = 3000, .EndHz = 2000, .Resonance = 0.3f, .Env = Pluck(0.01f, 0.005f)},
        at, seed);
}

Buffer Button() {
  Buffer b(0.12f);
  // The 0.09 s tone and the default 0.03 s release add up to the 0.12 s buffer; lengthen one and
  // the buffer must grow too.
  b.Add(Tone{.Shape = Wave::Sine, .StartHz = 900, .EndHz = 620, .Length = 0.09f, .Gain = 0.8f, .Env = Pluck(0.07f), .Glide = 0.05f}, 0);
  Tick(b, 0, 0.5f, 1);
  b.Finish(0.7f);
  return b;
}

Buffer CollectCoin() {
  Buffer b(0.4f);
  b.Add(Tone{.Shape = Wave::Square, .StartHz = Note("B", 5), .Length = 0.07f, .Gain = 0.4f, .Env = Held(0.002f, 0.8f, 0.01f)}, 0);
  // Starts at 0.07 s, just as the B's Length runs out, so the pitch jumps up a fourth without a
  // gap. The bell on the same note and time brightens the landing.
  b.Add(Tone{.Shape = Wave::Square, .StartHz = Note("E", 6), .Length = 0.25f, .Gain = 0.4f, .Env = Pluck(0.28f, 0.05f)}, 0.07f);
  b.Bell(Note("E", 6), 0.07f, 0.3f, 0.25f);
  // Filters what has been mixed so far, so it has to follow the last Add to soften both square
  // waves.
  b.LowPass(6000);
  b.Finish(0.75f);
  return b;
}

Buffer SelectPiece() {
  Buffer b(0.22f);
  b.Add(Tone{.Shape = Wave::Sine, .StartHz = 320, .EndHz = 820, .Length = 0.16f, .Gain = 0.8f, .Env = Pluck(0.16f), .Glide = 0.05f}, 0);
  // Both ends of the sweep are twice those of the sine above, so the two rise an octave apart. The
  // shorter Length lets this brighter layer drop out first.
  b.Add(Tone{.Shape = Wave::Triangle, .StartHz = 640, .EndHz = 1640, .Length = 0.1f, .Gain = 0.2f, .Env = Pluck(0.08f), .Glide = 0.05f}, 0);
  b.Finish(0.75f);
  return b;
}

Buffer PieceComplete() {
  Buffer b(0.7f);
  const float notes[] = {Note("C", 6), Note("E", 6), Note("G", 6)};
  // Bells start at 0, 0.06 and 0.12 s and overlap as they ring. The echo comes after the loop so
  // that it repeats all three.
  for (int i = 0; i < 3; ++i) b.Bell(notes[i], 0.06f * i, 0.45f, 0.4f);
  b.Echo(0.09f, 0.3f, 0.3f);
  b.Finish(0.75f);
  return b;
}

Buffer BalloonRise() {
  Buffer b(0.55f);
  // The 0.15 s attack makes the air swell in instead of striking. The sine below rises one octave
  // beneath it at a much lower gain.
  b.Add(Noise{.Length = 0.4f, .Gain = 0.9f, .StartHz = 400, .EndHz = 2200, .Resonance = 0.75f, .Env = Held(0.15f, 0.6f, 0.12f)}, 0, 2);
  b.Add(Tone{.Shape = Wave::Sine, .StartHz = 380, .EndHz = 760, .Length = 0.4f, .Gain = 0.15f, .Env = Held(0.12f, 0.7f, 0.1f)}, 0);
  b.Finish(0.6f);
  return b;
}

Buffer BalloonJump() {
  Buffer b(0.3f);
  // Vibrato at 28 Hz is far quicker than the 5 or so used on the melodic notes, giving a flutter
  // instead of a slow waver.
  b.Add(Tone{.Shape = Wave::Sine, .StartHz = 420, .EndHz = 1250, .Length = 0.24f, .Gain = 0.7f, .Env = Pluck(0.22f), .VibratoHz = 28,
             .VibratoDepth = 0.03f, .Glide = 0.12f},
        0);
  b.Add(Noise{.Length = 0.15f, .Gain = 0.3f, .StartHz = 800, .EndHz = 3000, .Resonance = 0.6f, .Env = Pluck(0.15f)}, 0, 3);
  b.Finish(0.7f);
  return b;
}

Buffer HolderComplete() {
  Buffer b(0.75f);
  b.Bell(Note("G", 5), 0.0f, 0.4f, 0.45f);
  b.Bell(Note("C", 6), 0.09f, 0.55f, 0.5f);
  // Joins the second bell at 0.09 s, one octave below it, to give the landing note some body. Its
  // Length is shorter than its decay, so it is released before it has faded.
  b.Add(Tone{.Shape = Wave::Triangle, .StartHz = Note("C", 5), .Length = 0.1f, .Gain = 0.2f, .Env = Pluck(0.3f)}, 0.09f);
  b.Echo(0.11f, 0.35f, 0.3f);
  b.Finish(0.75f);
  return b;
}

Buffer RopeBreak() {
  Buffer b(0.55f);
  // The snap: a bright crack, then the rope's low thud as it falls slack.
  b.Add(Noise{.Length = 0.05f, .Gain = 1.0f, .StartHz = 4500, .EndHz = 1200, .Resonance = 0.4f, .Env = Pluck(0.07f)}, 0, 4);
  // Enters at 0.02 s, while the 0.05 s crack is still sounding, so the two are heard as a single
  // break.
  b.Add(Tone{.Shape = Wave::Sine, .StartHz = 180, .EndHz = 55, .Length = 0.3f, .Gain = 0.8f, .Env = Pluck(0.35f, 0.1f)}, 0.02f);
  b.Add(Tone{.Shape = Wave::Saw, .StartHz = 260, .EndHz = 90, .Length = 0.2f, .Gain = 0.2f, .Env = Pluck(0.2f)}, 0.02f);
  b.LowPass(5000);
  b.Finish(0.8f);
  return b;
}

Buffer ObjectBurned() {
  Buffer b(0.75f);
  b.Add(Noise{.Length = 0.6f, .Gain = 0.5f, .StartHz = 900, .EndHz = 300, .Resonance = 0.3f, .Env = Held(0.03f, 0.6f, 0.1f)}, 0, 5);
  // Crackles: short pops scattered through the fizz.
  const float at[] = {0.03f, 0.09f, 0.14f, 0.22f, 0.27f, 0.35f, 0.41f, 0.5f};
  // The count must match the entries in `at`. Gain drops from 0.9 to 0.34 across the pops, the
  // start pitch cycles through 2500, 2800 and 3100 Hz, and seeds 10 to 17 give each pop its own
  // noise.
  for (int i = 0; i < 8; ++i)
    b.Add(Noise{.Length = 0.008f, .Gain = 0.9f - 0.08f * i, .StartHz = 2500.0f + 300.0f * (i % 3), .EndHz = 1500,
                .Resonance = 0.5f, .Env = Pluck(0.01f, 0.004f)},
          at[i], 10 + i);
  b.Add(Tone{.Shape = Wave::Sine, .StartHz = 90, .EndHz = 60, .Length = 0.5f, .Gain = 0.3f, .Env = Held(0.05f, 0.5f, 0.1f)}, 0);
  b.Finish(0.7f);
  return b;
}

Buffer ObjectCoolOff() {
  Buffer b(0.65f);
  b.Add(Noise{.Length = 0.45f, .Gain = 0.7f, .StartHz = 5000, .EndHz = 900, .Resonance = 0.6f, .Env = Held(0.02f, 0.5f, 0.12f)}, 0, 6);
  // The two bells fall a fourth, E to B, over the hiss, which has already begun.
  b.Bell(Note("E", 6), 0.12f, 0.35f, 0.3f);
  b.Bell(Note("B", 5), 0.22f, 0.35f, 0.25f);
  b.Finish(0.65f);
  return b;
}

Buffer FrozenBreak() {
  Buffer b(0.65f);
  b.Add(Noise{.Length = 0.08f, .Gain = 0.9f, .StartHz = 6000, .EndHz = 2500, .Resonance = 0.35f, .Env = Pluck(0.12f)}, 0, 7);
  // Shards: bright pings at unrelated pitches, close together.
  const float shards[] = {2637, 3520, 2960, 4186, 3136, 4699};
  // Starts run from 0.015 to 0.19 s while the gain halves from 0.3 to 0.15. The count must match
  // `shards`.
  for (int i = 0; i < 6; ++i) b.Bell(shards[i], 0.015f + 0.035f * i, 0.18f, 0.3f - 0.03f * i);
  b.Echo(0.05f, 0.25f, 0.25f);
  b.Finish(0.7f);
  return b;
}

Buffer HammerSmash() {
  Buffer b(0.5f);
  b.Add(Tone{.Shape = Wave::Sine, .StartHz = 160, .EndHz = 45, .Length = 0.35f, .Gain = 1.0f, .Env = Pluck(0.3f, 0.08f), .Glide = 0.2f}, 0);
  b.Add(Noise{.Length = 0.06f, .Gain = 0.8f, .StartHz = 1800, .EndHz = 400, .Resonance = 0.3f, .Env = Pluck(0.1f)}, 0, 8);
  // A nearly steady pitch, 620 to 600 Hz, adds a short knock on top of the falling thump, 5 ms
  // after the hit.
  b.Add(Tone{.Shape = Wave::Triangle, .StartHz = 620, .EndHz = 600, .Length = 0.05f, .Gain = 0.15f, .Env = Pluck(0.15f)}, 0.005f);
  b.LowPass(4000);
  b.Finish(0.85f);
  return b;
}

Buffer CountStar() {
  Buffer b(0.6f);
  b.Bell(Note("E", 6), 0.0f, 0.45f, 0.5f);
  // Slides up to E7, an octave above the bell, soon after the bell has started.
  b.Add(Tone{.Shape = Wave::Sine, .StartHz = Note("B", 6), .EndHz = Note("E", 7), .Length = 0.06f, .Gain = 0.15f, .Env = Pluck(0.15f)},
        0.02f);
  b.Echo(0.08f, 0.3f, 0.25f);
  b.Finish(0.75f);
  return b;
}

Buffer LevelCompleted() {
  Buffer b(1.7f);
  // A rising arpeggio landing on a held major chord.
  const char* names[] = {"C", "E", "G"};
  for (int i = 0; i < 3; ++i) {
    b.Add(Tone{.Shape = Wave::Triangle, .StartHz = Note(names[i], 5), .Length = 0.12f, .Gain = 0.35f, .Env = Pluck(0.25f, 0.05f)},
          0.13f * i);
    // Doubles the arpeggio note an octave higher, at the same moment.
    b.Bell(Note(names[i], 6), 0.13f * i, 0.2f, 0.12f);
  }
  // Arpeggio steps fall at 0, 0.13 and 0.26 s, so 0.4 s lands the chord about where a fourth step
  // would come. The high bell and the low C share this time and move with it.
  const float chordAt = 0.4f;
  const float chord[] = {Note("C", 5), Note("E", 5), Note("G", 5), Note("C", 6)};
  for (float hz : chord)
    b.Add(Tone{.Shape = Wave::Triangle, .StartHz = hz, .Length = 0.8f, .Gain = 0.22f, .Env = Held(0.01f, 0.6f, 0.45f),
               .VibratoHz = 5.5f, .VibratoDepth = 0.004f},
          chordAt);
  b.Bell(Note("C", 7), chordAt, 0.8f, 0.15f);
  b.Add(Tone{.Shape = Wave::Sine, .StartHz = Note("C", 3), .Length = 0.8f, .Gain = 0.3f, .Env = Held(0.01f, 0.5f, 0.4f)}, chordAt);
  b.Echo(0.15f, 0.25f, 0.2f);
  b.Finish(0.8f, 0.02f);
  return b;
}

Buffer LevelFailed() {
  Buffer b(1.85f);
  // Four gently falling notes; the last one wobbles and fades.
  const float notes[] = {Note("G", 4), Note("F#", 4), Note("F", 4), Note("E", 4)};
  for (int i = 0; i < 4; ++i) {
    const bool last = i == 3;
    // The last note starts at 0.84 s and slides down 3 percent, from about 330 to 320 Hz. Counting
    // its 0.6 s Length and 0.35 s release it ends at 1.79 s, inside the 1.85 s buffer.
    b.Add(Tone{.Shape = Wave::Triangle, .StartHz = notes[i], .EndHz = last ? notes[i] * 0.97f : 0.0f,
               .Length = last ? 0.6f : 0.22f, .Gain = 0.5f, .Env = Held(0.02f, 0.7f, last ? 0.35f : 0.06f),
               .VibratoHz = last ? 5.0f : 0.0f, .VibratoDepth = last ? 0.012f : 0.0f},
          0.28f * i);
  }
  b.LowPass(2500);
  b.Finish(0.7f, 0.02f);
  return b;
}

Buffer Rewarded() {
  Buffer b(1.0f);
  const float notes[] = {Note("C", 6), Note("E", 6), Note("G", 6), Note("C", 7), Note("E", 7)};
  // The fifth bell starts at 0.24 s, so the whole run is struck early and the rest of the second
  // is left to ringing and echo.
  for (int i = 0; i < 5; ++i) b.Bell(notes[i], 0.06f * i, 0.4f, 0.35f);
  b.Add(Noise{.Length = 0.4f, .Gain = 0.15f, .StartHz = 3000, .EndHz = 8000, .Resonance = 0.8f, .Env = Held(0.1f, 0.5f, 0.2f)}, 0, 9);
  b.Echo(0.1f, 0.35f, 0.3f);
  b.Finish(0.75f, 0.01f);
  return b;
}

// A cheerful loop: four bars of C – G – Am – F at 120 beats a minute, with a
// bouncing bass, off-beat chord plucks, a pentatonic tune and soft hi-hats.
// Notes that ring past the end wrap to the start, so the loop joins seamlessly.
Buffer Music() {
  constexpr float Beat = 0.5f;
  constexpr int Bars = 4;
  Buffer b(Bars * 4 * Beat * 2);  // the progression twice: eight bars, 16 s
  struct Chord {
    const char* Root;
    int RootOctave;
    const char* Notes[3];
  };
  // Only the root carries its own octave, for the bass. The three notes are all played in octave
  // 4, so their order in the list does not change the sound.
  const Chord chords[Bars] = {
      {"C", 3, {"C", "E", "G"}}, {"G", 2, {"B", "D", "G"}}, {"A", 2, {"C", "E", "A"}}, {"F", 2, {"C", "F", "A"}}};
  // The tune: (beat in the bar pair, note, octave, beats) over two passes.
  struct TuneNote {
    // Counted in beats from the start of the loop, not of a bar or a pass, so values run up to 32.
    float At;
    const char* Name;
    int Octave;
    float Beats;
  };
  // Each entry starts where the one before it ends, so changing a duration means shifting what
  // follows. The last one, at beat 30 for 2 beats, reaches beat 32, the 16 s end of the buffer.
  const TuneNote tune[] = {
      {0, "E", 5, 1},    {1, "G", 5, 0.5f},  {1.5f, "A", 5, 0.5f}, {2, "G", 5, 1},     {3, "E", 5, 1},
      {4, "D", 5, 1},    {5, "G", 5, 1},     {6, "D", 5, 0.5f},    {6.5f, "E", 5, 0.5f}, {7, "D", 5, 1},
      {8, "C", 5, 1},    {9, "E", 5, 0.5f},  {9.5f, "G", 5, 0.5f}, {10, "A", 5, 1.5f},  {11.5f, "G", 5, 0.5f},
      {12, "A", 5, 1},   {13, "G", 5, 1},    {14, "E", 5, 1},      {15, "D", 5, 1},
      {16, "E", 5, 1},   {17, "G", 5, 0.5f}, {17.5f, "A", 5, 0.5f}, {18, "C", 6, 1},    {19, "A", 5, 1},
      {20, "G", 5, 1},   {21, "D", 5, 0.5f}, {21.5f, "E", 5, 0.5f}, {22, "G", 5, 2},
      {24, "E", 5, 1},   {25, "C", 5, 1},    {26, "D", 5, 0.5f},   {26.5f, "E", 5, 0.5f}, {27, "A", 4, 1},
      {28, "C", 5, 1},   {29, "D", 5, 1},    {30, "C", 5, 2},
  };
  // Both passes repeat the same backing. The hi-hat seeds leave out the pass, so they run from 100
  // to 131 and the second pass reuses them.
  for (int pass = 0; pass < 2; ++pass) {
    for (int bar = 0; bar < Bars; ++bar) {
      const Chord& c = chords[bar];
      // Bar 2 of pass 1 gives (4 + 2) * 4 * 0.5 = 12 s.
      const float barAt = (pass * Bars + bar) * 4 * Beat;
      for (int beat = 0; beat < 4; ++beat) {
        const float at = barAt + beat * Beat;
        // Bass: root on the beat, an octave up on beats two and four.
        const float root = Note(c.Root, c.RootOctave) * (beat % 2 == 1 ? 2.0f : 1.0f);
        b.Add(Tone{.Shape = Wave::Triangle, .StartHz = root, .Length = 0.3f, .Gain = 0.5f, .Env = Pluck(0.35f, 0.06f)}, at, true);
        // Chord plucks on the off-beat.
        for (const char* n : c.Notes)
          b.Add(Tone{.Shape = Wave::Square, .StartHz = Note(n, 4), .Length = 0.08f, .Gain = 0.07f, .Env = Pluck(0.15f, 0.04f)},
                at + Beat / 2, true);
        // Hi-hats on every half beat, the off-beat ones a little louder.
        for (int half = 0; half < 2; ++half)
          b.Add(Noise{.Length = 0.02f, .Gain = half == 1 ? 0.16f : 0.09f, .StartHz = 7000, .EndHz = 7000, .Resonance = 0.5f,
                      .Env = Pluck(0.04f, 0.01f)},
                at + half * Beat / 2, static_cast<uint32_t>(100 + bar * 8 + beat * 2 + half), true);
      }
      // A soft kick on beats one and three.
      for (int beat : {0, 2})
        b.Add(Tone{.Shape = Wave::Sine, .StartHz = 110, .EndHz = 45, .Length = 0.12f, .Gain = 0.5f, .Env = Pluck(0.12f, 0.03f), .Glide = 0.08f},
              barAt + beat * Beat, true);
    }
  }
  for (const TuneNote& n : tune) {
    const float at = n.At * Beat;
    // Sounding for 0.8 of its slot keeps repeated notes apart: one beat lasts 0.5 s, of which the
    // tone takes 0.4 s before its 0.08 s release.
    b.Add(Tone{.Shape = Wave::Triangle, .StartHz = Note(n.Name, n.Octave), .Length = n.Beats * Beat * 0.8f, .Gain = 0.28f,
               .Env = Held(0.01f, 0.55f, 0.08f), .VibratoHz = 5.0f, .VibratoDepth = 0.003f},
          at, true);
    b.Bell(Note(n.Name, n.Octave + 1), at, 0.2f, 0.05f);
  }
  // Filtered first, so that the level is set on the mix as it will be heard.
  b.LowPass(7000);
  b.Normalise(0.7f);
  return b;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. A new clip needs an entry here to be found.
const std::vector<Clip>& AllClips() {
  static const std::vector<Clip> clips = {
      {"button", Button},
      {"collectCoin", CollectCoin},
      {"selectPiece", SelectPiece},
      {"pieceComplete", PieceComplete},
      {"balloonRise", BalloonRise},
      {"balloonJump", BalloonJump},
      {"holderComplete", HolderComplete},
      {"ropeBreak", RopeBreak},
      {"objectBurned", ObjectBurned},
      {"objectCoolOff", ObjectCoolOff},
      {"frozenBreak", FrozenBreak},
      {"hammerSmash", HammerSmash},
      {"countStar", CountStar},
      {"levelCompleted", LevelCompleted},
      {"levelFailed", LevelFailed},
      {"rewarded", Rewarded},
      {"music", Music},
  };
  return clips;
}

}  // namespace synth
