/*
 * Tests loading by name against a small temporary asset folder, and the log's file and capture
 * outputs. The roots and the loader are shared by the whole process, so the fixture swaps in its
 * own roots and puts the old ones back afterwards.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace platform {
namespace {

struct Note {
  std::string Text;
};

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Resources::Roots();
    // The process id keeps test processes running side by side out of each other's folder.
    root = std::filesystem::temp_directory_path() / ("qm_res_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Notes");
    std::ofstream(root / "Notes" / "hello.txt") << "hi there";
    // The first root does not exist, so each successful read also shows that the search moves on
    // to the next one.
    Resources::SetRoots({(root / "missing").string(), root.string()});
    Resources::RegisterLoader<Note>([](const std::string& name) -> std::shared_ptr<Note> {
      auto text = Resources::ReadText(name + ".txt");
      if (!text) return nullptr;
      // Counted only after the text was found, so a failed load leaves the number alone.
      ++loads;
      return std::make_shared<Note>(Note{*text});
    });
  }
  void TearDown() override {
    Resources::SetRoots(saved);
    std::filesystem::remove_all(root);
  }
  std::vector<std::string> saved;
  std::filesystem::path root;
  // Static because the loader captures nothing and stays registered after the fixture object that
  // set it up is gone.
  static inline int loads = 0;
};

TEST_F(ResourcesTest, LoadsByNameThroughTheTypedLoaderOnce) {
  loads = 0;
  auto a = Resources::Load<Note>("Notes/hello");
  auto b = Resources::Load<Note>("Notes/hello");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Text, "hi there");
  EXPECT_EQ(a, b);
  EXPECT_EQ(loads, 1);
}

TEST_F(ResourcesTest, MissingResourceIsNullWithAWarningNamingIt) {
  LogCapture log;
  EXPECT_EQ(Resources::Load<Note>("Notes/absent"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Resource 'Notes/absent' is missing or unreadable"));
  // The file exists, but no loader was registered for this type, which gets its own warning.
  struct Unregistered {};
  EXPECT_EQ(Resources::Load<Unregistered>("Notes/hello"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no loader"));
}

TEST_F(ResourcesTest, PathsCannotLeaveTheAssetFolders) {
  // The last path starts inside a real folder and still climbs one level above the root, so
  // checking only the beginning would miss it.
  for (const char* bad : {"../etc/passwd", "/etc/passwd", "Notes/../../x"})
    EXPECT_FALSE(Resources::ReadText(bad).has_value()) << bad;
  EXPECT_TRUE(Resources::ReadText("Notes/hello.txt").has_value());
}

TEST(LogTest, LinesGoToTheLogFileAndToCaptures) {
  const auto path = std::filesystem::temp_directory_path() / ("qm_log_" + std::to_string(::getpid()) + ".log");
  // Only the first line is read back below, so a leftover file could otherwise supply an old one.
  std::filesystem::remove(path);
  LogCapture capture;
  Log::SetFile(path.string());
  Log::Warning("careful now");
  Log::SetFile("");
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "W careful now");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Level, LogLevel::Warning);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace platform
