#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform {

class Engine;
class HttpClient;

/// How a request ended. Callers of the game mostly ask only "Success or not";
/// the other values say where it went wrong, for the log.
enum class HttpResult {
  /// Still running: the client has not been polled to its end yet.
  InProgress = 0,
  /// An answer with a status below 400, or a packaged file read whole.
  Success = 1,
  /// No answer at all: refused, unreachable, unknown host, TLS handshake or
  /// certificate failure, unsupported or malformed URL, a file:// path that
  /// does not exist or cannot be read, or the request was aborted.
  ConnectionError = 2,
  /// A server answered, but not usefully: a status of 400 or above (the status
  /// and the body the server sent are kept), a malformed reply, too many
  /// redirects, or a body larger than the request's limit.
  ProtocolError = 3,
  /// The request's time-out ran out before it ended.
  TimeOut = 4,
};

/// The result's name, for log lines ("Success", "ConnectionError", ...).
const char* ToString(HttpResult result);

/// Limits of one GET.
struct HttpGetSettings {
  /// Seconds of real time from the start to the last byte; a request still
  /// running then ends with TimeOut. Values below 1 ms count as 1 ms and
  /// values above a day (or not a number) as a day, so no request can wait
  /// for ever. The end is noticed at the next poll.
  double TimeoutSeconds = 30.0;
  /// The most body bytes accepted; a longer answer is a ProtocolError.
  std::size_t MaxBodyBytes = 32u << 20;
  /// Trust only the certificates in this PEM file instead of the system's CA
  /// store (a test server with its own certificate). Empty: the system store.
  std::string CaFile;
};

/// One GET, created by HttpClient::Get and owned by the caller. It advances
/// only when its client is polled (once per frame for a client attached to
/// an engine), so reading it never blocks. Destroying a running request
/// aborts it.
class HttpRequest {
 public:
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const std::string& Url() const { return url; }
  /// True once the request has ended, whatever the result.
  bool IsDone() const { return result != HttpResult::InProgress; }
  HttpResult Result() const { return result; }
  bool Succeeded() const { return result == HttpResult::Success; }
  /// The HTTP status of the last answer; 0 before one arrives and for file://.
  long StatusCode() const { return statusCode; }
  /// The body received so far, as sent (UTF-8 text for the game's services);
  /// kept for error statuses too.
  const std::string& Body() const { return body; }
  /// What went wrong, in words, for the log; empty on success.
  const std::string& Error() const { return error; }

  /// Ends a running request at once as a ConnectionError ("aborted").
  void Abort();

 private:
  friend class HttpClient;
  HttpRequest(HttpClient* client, std::string url, const HttpGetSettings& settings);
  static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* self);
  void Finish(HttpResult how, std::string why);

  HttpClient* client;
  std::string url;
  HttpGetSettings settings;
  void* easy = nullptr;  // the transfer while it runs
  HttpResult result = HttpResult::InProgress;
  long statusCode = 0;
  std::string body;
  std::string error;
  bool bodyTooLarge = false;
  std::unique_ptr<char[]> errorBuffer;
};

/// Runs GET requests side by side without blocking: each Poll moves every
/// transfer on as far as it can without waiting, then returns. A client made
/// for an engine polls itself at the start of each frame (the Input phase),
/// so a frame-stepped task just waits on the request:
///
///   auto request = HttpClient::Current().Get(url, 30.0);
///   co_await Wait::Until([&] { return request->IsDone(); });
///
/// HTTPS verifies the server against the system's CA store. Redirects are
/// followed (at most 5, and only to http or https). Main thread only.
class HttpClient {
 public:
  /// A client polled by hand (tools and tests).
  HttpClient();
  /// A client polled by the engine every frame; the engine must outlive it.
  /// It becomes the current client until it is destroyed.
  explicit HttpClient(Engine& engine);
  /// Requests still running end as a ConnectionError.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// The client made for the engine most recently, still alive.
  static HttpClient& Current();
  static bool HasCurrent();

  /// Starts a GET of an http://, https:// or file:// URL. It makes no progress
  /// until the next Poll.
  std::unique_ptr<HttpRequest> Get(std::string url, const HttpGetSettings& settings = {});
  std::unique_ptr<HttpRequest> Get(std::string url, double timeoutSeconds);

  /// Moves every running request on without waiting, and ends those that
  /// finished.
  void Poll();
  /// Number of requests still running.
  int ActiveCount() const { return static_cast<int>(active.size()); }

 private:
  friend class HttpRequest;
  void Start(HttpRequest& request);
  void Detach(HttpRequest& request);

  void* multi;
  std::unordered_map<void*, HttpRequest*> active;  // by transfer handle
  Engine* engine = nullptr;
  int hookId = 0;
  std::shared_ptr<bool> alive;
  HttpClient* previous = nullptr;
};

/// The packaged streaming-assets folder ("streaming" under the first asset
/// root that has one) as a file:// URL without a trailing slash.
std::string StreamingAssetsUrl();

/// The file:// URL of a packaged streaming asset, from the first asset root
/// whose "streaming" folder has it (else under StreamingAssetsUrl, so reading
/// it fails cleanly). None for a path that is empty, absolute or climbs out
/// with "..".
std::optional<std::string> StreamingAssetUrl(const std::string& relativePath);

}  // namespace platform
