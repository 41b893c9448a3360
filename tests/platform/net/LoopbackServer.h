/*
 * Gives network tests a local web server with fixed answers and a shorthand for request settings
 * with a time-out. The caller owns the httplib server, plain or TLS, and the helper adds the
 * routes, binds a free port and listens on a second thread. Tests build addresses with Url and
 * should check Running first, because the constructor reports no failure.
 */
#pragma once
#include <chrono>
#include <string>
#include <thread>

#include <httplib.h>

#include "platform/core/ManualResetEvent.h"
#include "platform/net/HttpClient.h"

namespace testsupport {

inline platform::HttpGetSettings WithTimeout(double seconds) {
  platform::HttpGetSettings settings;
  settings.TimeoutSeconds = seconds;
  return settings;
}

/// A small web server on 127.0.0.1 at a free port, running on its own thread
/// for the life of the test. "/slow" holds its answer until Release() (or
/// 5 s), so a time-out test never leaves a handler sleeping at shutdown.
class LoopbackServer {
 public:
  explicit LoopbackServer(httplib::Server& server) : server(server) {
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello, balloons", "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such board", "text/plain");
    });
    server.Get("/utf8", [](const httplib::Request&, httplib::Response& res) {
      // The literal is split after \x9f because the following "e" is a hex digit and would
      // otherwise be read as part of the escape.
      res.set_content(
          "Gr\xc3\xbc\xc3\x9f"
          "e \xf0\x9f\x8e\x88|7\n",
          "text/plain; charset=utf-8");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(4096, 'x'), "text/plain");
    });
    // A redirect from HTTP to a local file, for checking what a client does when a server points
    // it at the disk.
    server.Get("/to-disk",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    server.Get("/to-hello", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      release.WaitFor(5000);
      res.set_content("late", "text/plain");
    });
    // Binding happens before the thread starts, so the port is already known when the constructor
    // returns. It is negative if binding failed.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { this->server.listen_after_bind(); });
    // Waits about a second at most (500 × 2 ms) for the listener to come up.
    for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The order matters: a handler waiting in "/slow" is released first, then the server is told to
  // stop, and only then is the thread joined.
  ~LoopbackServer() {
    release.Set();
    server.stop();
    thread.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string Url(const std::string& path, const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port) + path;
  }
  int Port() const { return port; }
  bool Running() const { return port > 0 && server.is_running(); }
  void Release() { release.Set(); }

 private:
  // Held by reference, so the server must outlive this object.
  httplib::Server& server;
  platform::ManualResetEvent release;
  int port = -1;
  std::thread thread;
};

}  // namespace testsupport
