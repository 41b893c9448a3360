#pragma once

namespace platform {

/// The sound output shared by every source: SDL's audio subsystem with the
/// mixer on top. Opened on first use (loading a clip opens it) and closed by
/// the host at exit. Without a usable device everything still works, silently,
/// after one warning: a game must not fail because a phone has no speaker.
class AudioDevice {
 public:
  /// Opens the device if needed; true when sound can play.
  static bool Open();
  static bool IsOpen();
  /// Stops every sound and closes the device. Clips loaded before stay
  /// usable only after the device is opened again with the same format.
  static void Close();

  // ---- used by the sources ----
  /// A free mixer channel for a one-shot, growing the pool when all are busy;
  /// -1 when none can be had.
  static int FreeEffectChannel();
  /// Claims a channel for a music source until released; -1 when all taken.
  static int ClaimMusicChannel();
  static void ReleaseMusicChannel(int channel);
  /// Changes each time the device is opened: channels claimed from an earlier
  /// opening are no longer the caller's.
  static int Generation();
  /// Mixer volume (0 … 128) for a 0 … 1 volume, clamped.
  static int MixerVolume(float volume);
};

}  // namespace platform
