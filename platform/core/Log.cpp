/*
 * Formats engine log lines and sends each to stderr, an optional file and the registered sinks.
 * Info, Warning and Error all go through Write, which reads its settings from one shared LogState
 * under that state's mutex. LogCapture registers a sink of its own and stores the lines behind a
 * separate lock for later queries.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace platform {
namespace {

struct LogState {
  std::mutex mutex;
  std::ofstream file;
  bool echo = true;
  int nextSinkId = 1;
  std::map<int, Log::Sink> sinks;
};

LogState& State() {
  // Built on first use, so logging works even from the constructors of other static objects.
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "I ";
    case LogLevel::Warning: return "W ";
    case LogLevel::Error: return "E ";
  }
  return "? ";
}

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
  // The SDK's threads may log too, so the sinks are guarded; a sink must not log.
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(State().mutex);
    auto& s = State();
    if (s.echo) {
      // The explicit length is needed because a string_view need not end in a null character.
      std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
    }
    if (s.file.is_open()) {
      s.file << Prefix(level) << line << '\n';
      // Flushed per line, so the lines already written survive if the process dies.
      s.file.flush();
    }
    // Copied so that sinks run without the lock; a sink that calls AddSink or RemoveSink would
    // otherwise deadlock on this non-recursive mutex.
    sinks = s.sinks;
  }
  for (auto& [id, sink] : sinks) sink(level, line);
}

void Log::SetFile(const std::string& path) {
  std::lock_guard lock(State().mutex);
  auto& s = State();
  // The old file closes first, so when the new one cannot be opened, logging goes on without a
  // file.
  if (s.file.is_open()) s.file.close();
  if (path.empty()) return;
  s.file.open(path, std::ios::app);
  if (!s.file.is_open()) std::fprintf(stderr, "E cannot open log file %s\n", path.c_str());
}

void Log::SetEchoToStderr(bool echo) {
  std::lock_guard lock(State().mutex);
  State().echo = echo;
}

int Log::AddSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  int id = State().nextSinkId++;
  State().sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  std::lock_guard lock(State().mutex);
  State().sinks.erase(id);
}

LogCapture::LogCapture() {
  sinkId = Log::AddSink([this](LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex);
    lines.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(sinkId); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(mutex);
  return lines;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex);
  lines.clear();
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(mutex);
  for (const auto& l : lines)
    if (l.Level == level && l.Text.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(mutex);
  int n = 0;
  for (const auto& l : lines)
    if (l.Text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace platform
