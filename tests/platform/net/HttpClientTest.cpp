/*
 * Runs HttpClient against a server in the same process and checks how requests end. Get only sets
 * a request up and progress comes from Poll, so most tests go through Fetch or PollUntilDone,
 * which keep polling until the request reports done. The server holds /slow back until
 * loopback.Release() lets it answer, so a test can keep a request open while it aborts it, drops
 * it or runs another. Failures arrive as a result value and an error text on the request.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "tests/platform/net/LoopbackServer.h"

namespace platform {
namespace {

using testsupport::WithTimeout;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// Polls by hand, as a frame would, until the request ends (at most 10 s).
void PollUntilDone(HttpClient& client, const HttpRequest& request) {
  // Running out of the 10 s is not reported here: the function just returns, so a caller has to
  // check the request's state itself.
  const auto start = Clock::now();
  while (!request.IsDone() && SecondsSince(start) < 10.0) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

/// A port on 127.0.0.1 that refuses connections: bound, so nobody else gets
/// it while the test runs, but not listening.
class RefusingPort {
 public:
  RefusingPort() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname below then reads back which one it gave.
    // The destructor closes the socket, so the object must live as long as the request that uses
    // the port.
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd); }
  int port = 0;

 private:
  int fd = -1;
};

class HttpClientTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the client goes first, while the server it talks to
  // still exists, and loopback goes before the server it refers to.
  httplib::Server server;
  testsupport::LoopbackServer loopback{server};
  HttpClient client;

  std::unique_ptr<HttpRequest> Fetch(const std::string& url, const HttpGetSettings& settings = {}) {
    auto request = client.Get(url, settings);
    PollUntilDone(client, *request);
    return request;
  }
};

TEST_F(HttpClientTest, AnswersFromTheLoopbackServer) {
  ASSERT_TRUE(loopback.Running());
  HttpGetSettings small;
  small.MaxBodyBytes = 1000;
  // /big exceeds the 1000-byte limit, so it fails although its status is 200. A failing case with
  // an empty Body leaves the received text unchecked. The /utf8 text is split after \x9f because
  // the e that follows is a hex digit and would join the escape.
  const struct {
    const char* Path;
    HttpGetSettings Settings;
    HttpResult Result;
    long Status;
    std::string Body;
  } cases[] = {
      {"/hello", {}, HttpResult::Success, 200, "hello, balloons"},
      // An error status is a ProtocolError that keeps the status and the
      // server's text, so the caller can log what the server said.
      {"/missing", {}, HttpResult::ProtocolError, 404, "no such board"},
      {"/nowhere", {}, HttpResult::ProtocolError, 404, ""},
      {"/utf8",
       {},
       HttpResult::Success,
       200,
       "Gr\xc3\xbc\xc3\x9f"
       "e \xf0\x9f\x8e\x88|7\n"},
      {"/to-hello", {}, HttpResult::Success, 200, "hello, balloons"},
      {"/big", small, HttpResult::ProtocolError, 200, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    auto request = Fetch(loopback.Url(c.Path), c.Settings);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), c.Result) << ToString(request->Result()) << ": " << request->Error();
    EXPECT_EQ(request->StatusCode(), c.Status);
    if (c.Result == HttpResult::Success) {
      EXPECT_EQ(request->Body(), c.Body);
      EXPECT_EQ(request->Error(), "");
    } else {
      EXPECT_NE(request->Error(), "");
      if (!c.Body.empty()) {
        EXPECT_EQ(request->Body(), c.Body);
      }
    }
  }
  EXPECT_EQ(client.ActiveCount(), 0);
}

TEST_F(HttpClientTest, NothingHappensUntilPolled) {
  auto request = client.Get(loopback.Url("/hello"));
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(request->Result(), HttpResult::InProgress);
  EXPECT_EQ(client.ActiveCount(), 1);
  // The pause would give a background thread time to finish the request; it still must not be
  // done, since progress has to wait for Poll.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(request->IsDone());
  PollUntilDone(client, *request);
  EXPECT_TRUE(request->Succeeded());
}

TEST_F(HttpClientTest, ClosedPortFailsQuickly) {
  RefusingPort closed;
  const auto start = Clock::now();
  auto request = Fetch("http://127.0.0.1:" + std::to_string(closed.port) + "/hello", WithTimeout(5.0));
  EXPECT_EQ(request->Result(), HttpResult::ConnectionError) << request->Error();
  EXPECT_EQ(request->StatusCode(), 0);
  EXPECT_NE(request->Error(), "");
  // Well before the 5 s time-out: a refusal is not waited out.
  EXPECT_LT(SecondsSince(start), 2.0);
}

TEST_F(HttpClientTest, SilentServerEndsAtTheTimeOut) {
  const auto start = Clock::now();
  auto request = Fetch(loopback.Url("/slow"), WithTimeout(0.3));
  const double took = SecondsSince(start);
  EXPECT_EQ(request->Result(), HttpResult::TimeOut) << request->Error();
  EXPECT_EQ(request->Body(), "");
  EXPECT_GE(took, 0.28);
  EXPECT_LT(took, 3.0);
}

TEST_F(HttpClientTest, NoTimeOutMeansTheShortestNotForever) {
  // If zero or a negative number switched the time-out off, the result would not be TimeOut.
  for (double seconds : {0.0, -1.0}) {
    SCOPED_TRACE(seconds);
    auto request = Fetch(loopback.Url("/slow"), WithTimeout(seconds));
    EXPECT_EQ(request->Result(), HttpResult::TimeOut) << request->Error();
  }
}

TEST_F(HttpClientTest, NeverFollowsARedirectOntoTheDisk) {
  auto request = Fetch(loopback.Url("/to-disk"));
  EXPECT_TRUE(request->IsDone());
  EXPECT_FALSE(request->Succeeded());
  EXPECT_EQ(request->Body(), "");
}

TEST_F(HttpClientTest, UnusableUrlsFailAsConnectionErrors) {
  // An unsupported scheme, text without a URL form and an unclosed IPv6 bracket. Get still returns
  // a request for them, so callers read the failure in the usual way.
  for (const char* url : {"gopher://127.0.0.1/", "not a url", "http://[::1"}) {
    SCOPED_TRACE(url);
    auto request = Fetch(url);
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_NE(request->Error(), "");
  }
}

TEST_F(HttpClientTest, RequestsRunSideBySide) {
  // A slow request must not hold up a quick one behind it.
  auto slow = client.Get(loopback.Url("/slow"), 5.0);
  auto quick = client.Get(loopback.Url("/hello"), 5.0);
  PollUntilDone(client, *quick);
  EXPECT_TRUE(quick->Succeeded());
  EXPECT_FALSE(slow->IsDone());
  loopback.Release();
  PollUntilDone(client, *slow);
  EXPECT_TRUE(slow->Succeeded());
  EXPECT_EQ(slow->Body(), "late");
}

TEST_F(HttpClientTest, AbortAndDestroyEndRunningRequests) {
  auto aborted = client.Get(loopback.Url("/slow"), 5.0);
  auto dropped = client.Get(loopback.Url("/slow"), 5.0);
  client.Poll();
  EXPECT_EQ(client.ActiveCount(), 2);
  aborted->Abort();
  EXPECT_EQ(aborted->Result(), HttpResult::ConnectionError);
  EXPECT_EQ(aborted->Error(), "aborted");
  dropped.reset();
  EXPECT_EQ(client.ActiveCount(), 0);
  // Polling after one request was aborted and the other destroyed checks that the client can go on
  // without either of them.
  client.Poll();
  aborted->Abort();  // a second abort changes nothing
  EXPECT_EQ(aborted->Error(), "aborted");
}

TEST(HttpClientLifetimeTest, DestroyingTheClientEndsItsRequests) {
  httplib::Server server;
  testsupport::LoopbackServer loopback{server};
  // Declared outside the inner block so that it outlives the client; its result and error must
  // stay readable after that.
  std::unique_ptr<HttpRequest> request;
  {
    HttpClient client;
    request = client.Get(loopback.Url("/slow"), 5.0);
    client.Poll();
  }
  EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
  EXPECT_EQ(request->Error(), "the HTTP client shut down");
  request.reset();  // must not reach the destroyed client
}

}  // namespace
}  // namespace platform
