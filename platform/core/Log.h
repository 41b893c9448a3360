#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Severity of one engine log line.
enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

/// The engine log: every line goes to stderr and, once a data folder is known,
/// to "quillmoor.log" inside it. Tests attach a sink to capture lines.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);
  static void Write(LogLevel level, std::string_view line);

  /// Starts appending to the given file (created if needed); an empty path
  /// closes the file. Failing to open it is reported on stderr only.
  static void SetFile(const std::string& path);
  /// Whether lines are echoed to stderr (tests silence it).
  static void SetEchoToStderr(bool echo);

  /// Adds a sink that receives every line; returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

/// Records every log line while alive; used by tests to assert on exact text.
class LogCapture {
 public:
  struct Line {
    LogLevel Level;
    std::string Text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// A copy of the lines so far (lines may arrive from other threads).
  std::vector<Line> Lines() const;
  /// True when some line at the level contains the fragment.
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  /// Number of lines containing the fragment.
  int Count(std::string_view fragment) const;
  void Clear();

 private:
  mutable std::mutex mutex;
  std::vector<Line> lines;
  int sinkId;
};

}  // namespace platform
