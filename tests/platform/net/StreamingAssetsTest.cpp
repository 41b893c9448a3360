/*
 * Checks that files in the "streaming" folders of the asset roots can be turned into file URLs and
 * read through the HTTP client like any other request. Each test builds two roots on disk, swaps
 * them in for the global root list and puts the old list back afterwards. Lookup and reading are
 * tested as separate steps: a path may be refused before there is a URL, or yield a URL whose
 * request then fails.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/Resources.h"
#include "platform/net/HttpClient.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Two asset roots, the first with a space and a '#' in its name, holding
// "streaming" folders as a packaged build would.
class StreamingAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together give each test its own folder, even when tests run in
    // parallel.
    base = fs::temp_directory_path() / ("qm-streaming-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    first = base / "my assets #1";
    second = base / "generated";
    fs::create_directories(first / "streaming" / "config");
    fs::create_directories(second / "streaming");
    Write(first / "streaming" / "config" / "store_fallback.json", "{\"revision\":1}");
    Write(second / "streaming" / "only-generated.txt", "from the second root");
    // The root list is shared by the whole process, so it is saved before being replaced.
    savedRoots = Resources::Roots();
    Resources::SetRoots({first.string(), second.string()});
  }
  void TearDown() override {
    Resources::SetRoots(savedRoots);
    fs::remove_all(base);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before any
  // test reads it.
  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  std::unique_ptr<HttpRequest> Read(const std::string& url) {
    auto request = client.Get(url, 1.0);
    // Requests advance only when polled here; the loop gives up after 5000 rounds and returns the
    // request as it stands.
    for (int i = 0; i < 5000 && !request->IsDone(); ++i) {
      client.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return request;
  }

  fs::path base, first, second;
  std::vector<std::string> savedRoots;
  HttpClient client;
};

TEST_F(StreamingAssetsTest, ReadsAPackagedFileThroughTheClient) {
  auto url = StreamingAssetUrl("config/store_fallback.json");
  ASSERT_TRUE(url.has_value());
  // An absolute path in a file URL has an empty host, hence three slashes.
  EXPECT_EQ(url->rfind("file:///", 0), 0u) << *url;
  // The space becomes %20 and the '#' becomes %23; left raw, the '#' would start a fragment and
  // cut the path short.
  EXPECT_NE(url->find("my%20assets%20%231/streaming/config/store_fallback.json"), std::string::npos) << *url;
  auto request = Read(*url);
  EXPECT_EQ(request->Result(), HttpResult::Success) << request->Error();
  EXPECT_EQ(request->Body(), "{\"revision\":1}");
}

TEST_F(StreamingAssetsTest, LocationPlusRelativePathReadsTheSameFile) {
  // The game joins the location and a relative path with "/" itself.
  const std::string location = StreamingAssetsUrl();
  // A trailing slash here would double up with the one the caller adds.
  EXPECT_NE(location.back(), '/');
  auto request = Read(location + "/config/store_fallback.json");
  EXPECT_EQ(request->Result(), HttpResult::Success) << request->Error();
  EXPECT_EQ(request->Body(), "{\"revision\":1}");
}

TEST_F(StreamingAssetsTest, LaterRootIsSearchedToo) {
  // The file exists only under the second root, so finding it proves the search goes past the
  // first.
  auto url = StreamingAssetUrl("only-generated.txt");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(Read(*url)->Body(), "from the second root");
}

TEST_F(StreamingAssetsTest, MissingFileFailsCleanly) {
  auto url = StreamingAssetUrl("config/orbit.json");
  // A well-formed path to an absent file still gets a URL; the failure shows up when it is read.
  ASSERT_TRUE(url.has_value());
  auto request = Read(*url);
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
  EXPECT_EQ(request->Body(), "");
  EXPECT_NE(request->Error(), "");
}

TEST_F(StreamingAssetsTest, PathsLeavingTheFolderAreRefused) {
  // Refused are an empty path, a direct step upwards, a path that goes down one folder and up two,
  // and an absolute path.
  for (const char* path : {"", "../secret.txt", "config/../../secret.txt", "/etc/hostname"}) {
    EXPECT_FALSE(StreamingAssetUrl(path).has_value()) << path;
  }
}

}  // namespace
}  // namespace platform
