/*
 * Runs GET transfers on a curl multi handle that advances only inside Poll. Get creates a request
 * and Start enters it in the active map under its easy handle; Poll lets curl deliver body bytes
 * through OnData, then collects finished transfers, detaches them and records their outcome with
 * Finish. Client and request point at each other without owning, so whichever goes first undoes
 * the link: a running request detaches itself, and a client ends what is still active. The closing
 * functions turn packaged asset paths into file URLs that the same client can fetch.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>

#include <curl/curl.h>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"

namespace platform {
namespace {

// Head of the chain of engine-attached clients, linked through previous; null when there is none.
// Clients polled by hand never enter it.
HttpClient* currentClient = nullptr;

// curl's global setup has to come before its other calls and run once per process, however many
// clients are made.
void EnsureCurlReady() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The header stores curl handles as void pointers, so its users need no curl include; these two
// casts bring the types back.
CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }
CURL* Easy(void* e) { return static_cast<CURL*>(e); }

// Codes that mean a server did answer, but with something we cannot use.
// Everything else that is not a time-out happened before any answer.
bool IsAnswerFault(CURLcode code) {
  switch (code) {
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_PARTIAL_FILE:
    case CURLE_RANGE_ERROR:
      return true;
    default:
      return false;
  }
}

// Percent-encodes a local path for a file:// URL (curl decodes it again), so
// spaces, '#' and '?' in folder names survive.
std::string EncodePath(const std::string& path) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out;
  // Reading bytes as unsigned keeps those above 0x7f valid for isalnum and for the digit lookup. A
  // space, 0x20, becomes %20.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(Digits[c >> 4]);
      out.push_back(Digits[c & 0x0f]);
    }
  }
  return out;
}

std::string FileUrl(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec) full = path;
  return "file://" + EncodePath(full.lexically_normal().generic_string());
}

std::filesystem::path StreamingFolder() {
  const auto& roots = Resources::Roots();
  for (const auto& root : roots) {
    std::error_code ec;
    const auto folder = std::filesystem::path(root) / "streaming";
    if (std::filesystem::is_directory(folder, ec)) return folder;
  }
  // No root has the folder, so this path may not exist; a fetch below it then fails as a normal
  // request error.
  return std::filesystem::path(roots.empty() ? std::string("assets") : roots.front()) / "streaming";
}

}  // namespace

const char* ToString(HttpResult result) {
  switch (result) {
    case HttpResult::InProgress:
      return "InProgress";
    case HttpResult::Success:
      return "Success";
    case HttpResult::ConnectionError:
      return "ConnectionError";
    case HttpResult::ProtocolError:
      return "ProtocolError";
    case HttpResult::TimeOut:
      return "TimeOut";
  }
  return "Unknown";
}

// ---- HttpRequest ----

HttpRequest::HttpRequest(HttpClient* client, std::string url, const HttpGetSettings& settings)
    : client(client), url(std::move(url)), settings(settings), errorBuffer(new char[CURL_ERROR_SIZE]()) {}

HttpRequest::~HttpRequest() {
  // easy is null once a transfer has ended, so a finished request does not touch its client here,
  // even when that client is already gone.
  if (client && easy) client->Detach(*this);
}

void HttpRequest::Abort() {
  if (IsDone()) return;
  if (client && easy) client->Detach(*this);
  Finish(HttpResult::ConnectionError, "aborted");
}

std::size_t HttpRequest::OnData(char* data, std::size_t size, std::size_t count, void* self) {
  auto* request = static_cast<HttpRequest*>(self);
  const std::size_t n = size * count;
  // Checked before appending, so the body never exceeds the limit: with a limit of 10 and 8 bytes
  // held, a chunk of 3 is refused whole and 8 stay. The flag tells Poll why curl reports a write
  // error.
  if (request->body.size() + n > request->settings.MaxBodyBytes) {
    request->bodyTooLarge = true;
    return 0;  // makes curl stop the transfer with a write error
  }
  request->body.append(data, n);
  return n;
}

void HttpRequest::Finish(HttpResult how, std::string why) {
  result = how;
  error = std::move(why);
}

// ---- HttpClient ----

HttpClient::HttpClient() {
  EnsureCurlReady();
  multi = curl_multi_init();
  assert(multi && "curl_multi_init only fails when out of memory");
}

HttpClient::HttpClient(Engine& engine) : HttpClient() {
  this->engine = &engine;
  alive = std::make_shared<bool>(true);
  // The flag keeps a hook already copied for this frame from reaching a
  // client destroyed earlier in the same phase.
  hookId = engine.AddFrameHook(FramePhase::Input, [this, alive = alive] {
    if (*alive) Poll();
  });
  // Making A and then B leaves B current with A as its previous; destroying B makes A current
  // again.
  previous = currentClient;
  currentClient = this;
}

HttpClient::~HttpClient() {
  if (engine) {
    *alive = false;
    engine->RemoveFrameHook(hookId);
    // Clients are normally destroyed in reverse order of creation; if not,
    // unlink this one from wherever it sits in the chain.
    if (currentClient == this) {
      currentClient = previous;
    } else {
      for (HttpClient* c = currentClient; c; c = c->previous)
        if (c->previous == this) {
          c->previous = previous;
          break;
        }
    }
  }
  // Detach erases the entry, so begin() is a new request on each pass and the loop ends. Clearing
  // client afterwards keeps the surviving request from reaching back here, and the multi handle is
  // freed only once no transfer is attached.
  while (!active.empty()) {
    HttpRequest& request = *active.begin()->second;
    Detach(request);
    request.Finish(HttpResult::ConnectionError, "the HTTP client shut down");
    request.client = nullptr;
  }
  curl_multi_cleanup(Multi(multi));
}

HttpClient& HttpClient::Current() {
  assert(currentClient && "no HttpClient was made for the engine");
  return *currentClient;
}

bool HttpClient::HasCurrent() { return currentClient != nullptr; }

std::unique_ptr<HttpRequest> HttpClient::Get(std::string url, double timeoutSeconds) {
  HttpGetSettings settings;
  settings.TimeoutSeconds = timeoutSeconds;
  return Get(std::move(url), settings);
}

std::unique_ptr<HttpRequest> HttpClient::Get(std::string url, const HttpGetSettings& settings) {
  // The constructor is private, which rules out make_unique. If Start fails, the caller still gets
  // a request, already done and carrying the error, not null.
  std::unique_ptr<HttpRequest> request(new HttpRequest(this, std::move(url), settings));
  Start(*request);
  return request;
}

void HttpClient::Start(HttpRequest& request) {
  CURL* easy = curl_easy_init();
  if (!easy) {
    request.Finish(HttpResult::ConnectionError, "could not create a transfer");
    return;
  }
  constexpr double DayMs = 24.0 * 3600.0 * 1000.0;
  const double ms = request.settings.TimeoutSeconds * 1000.0;
  // NaN is handled first because clamp would let it through and converting it to long is
  // undefined. The floor of 1 matters because curl reads 0 as no time-out: 0 seconds gives 1 ms,
  // 30 seconds gives 30000.
  const long timeoutMs = static_cast<long>(std::isnan(ms) ? DayMs : std::clamp(ms, 1.0, DayMs));

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  // curl keeps these raw pointers for the whole transfer, so the request must stay at one address;
  // it lives on the heap and cannot be copied.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnData);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorBuffer.get());
  // Signals would reach the whole game; curl's resolver runs on its own thread.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A server may send us elsewhere on the web, never into the local disk.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Stops an answer whose announced length is already too large; OnData catches those that
  // announce none or grow when decompressed.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.settings.MaxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quillmoor");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.settings.CaFile.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, request.settings.CaFile.c_str());
    // Without this, a default certificate directory built into curl could be trusted alongside the
    // given file.
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  }

  if (curl_multi_add_handle(Multi(multi), easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    request.Finish(HttpResult::ConnectionError, "could not start the transfer");
    return;
  }
  // Set only after curl accepted the handle, so a non-null easy means the request is also in
  // active. Detach relies on that pairing.
  request.easy = easy;
  active.emplace(easy, &request);
}

// Takes a transfer out of curl and the map without setting a result, so callers follow with Finish
// unless the request is being destroyed. The handle must leave the multi handle before it is
// freed, and easy is cleared last because it is the map key. A second call does nothing.
void HttpClient::Detach(HttpRequest& request) {
  if (!request.easy) return;
  curl_multi_remove_handle(Multi(multi), Easy(request.easy));
  curl_easy_cleanup(Easy(request.easy));
  active.erase(request.easy);
  request.easy = nullptr;
}

void HttpClient::Poll() {
  if (active.empty()) return;
  int running = 0;
  curl_multi_perform(Multi(multi), &running);

  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(Multi(multi), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto it = active.find(message->easy_handle);
    if (it == active.end()) continue;
    HttpRequest& request = *it->second;
    // Copied out now because the message does not survive removal of its handle in Detach; the
    // status and error text are likewise read before that.
    const CURLcode code = message->data.result;

    long status = 0;
    curl_easy_getinfo(Easy(request.easy), CURLINFO_RESPONSE_CODE, &status);
    request.statusCode = status;
    std::string detail = request.errorBuffer[0] ? request.errorBuffer.get() : curl_easy_strerror(code);
    Detach(request);

    // curl counts a 404 as a completed transfer, so the status decides here. The size test must
    // precede the general ones: a body cut off by OnData arrives as a write error, which
    // IsAnswerFault does not list and which would otherwise end as a ConnectionError.
    if (code == CURLE_OK && status >= 400) {
      request.Finish(HttpResult::ProtocolError, "HTTP status " + std::to_string(status));
    } else if (code == CURLE_OK) {
      request.Finish(HttpResult::Success, "");
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      request.Finish(HttpResult::TimeOut, detail);
    } else if (request.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      request.Finish(HttpResult::ProtocolError,
                     "answer larger than " + std::to_string(request.settings.MaxBodyBytes) + " bytes");
    } else if (IsAnswerFault(code)) {
      request.Finish(HttpResult::ProtocolError, detail);
    } else {
      request.Finish(HttpResult::ConnectionError, detail);
    }
  }
}

// ---- streaming assets ----

std::string StreamingAssetsUrl() { return FileUrl(StreamingFolder()); }

std::optional<std::string> StreamingAssetUrl(const std::string& relativePath) {
  const std::filesystem::path rel(relativePath);
  if (relativePath.empty() || rel.is_absolute()) return std::nullopt;
  // Compares whole components, so "a..b" passes while "a/../b" is refused even though it would
  // stay inside. Absolute paths were turned away above because joining one would replace the root.
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  for (const auto& root : Resources::Roots()) {
    std::error_code ec;
    const auto candidate = std::filesystem::path(root) / "streaming" / rel;
    if (std::filesystem::is_regular_file(candidate, ec)) return FileUrl(candidate);
  }
  return FileUrl(StreamingFolder() / rel);
}

}  // namespace platform
