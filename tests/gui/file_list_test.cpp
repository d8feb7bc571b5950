// The files Page Down and Page Up step through.
#include "gui/file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// This predicate accepts every path, for steps where only the order matters.
bool any(const std::string&) { return true; }

TEST(FileListTest, StepsThroughTheGivenFilesSkippingWhatCannotBeDrawn) {
  FileList list({"a.wmf", "notes.txt", "b.dr2d", "c.svg"});
  EXPECT_EQ(list.current(), "a.wmf");
  std::vector<std::string> asked;
  auto drawable = [&](const std::string& path) {
    asked.push_back(path);
    return path != "notes.txt";
  };
  EXPECT_EQ(list.step(+1, drawable), "b.dr2d");
  // step asks the predicate only about candidates past the current file, in order, and stops at
  // the first one it accepts, so the predicate is never asked about a.wmf.
  EXPECT_EQ(asked, (std::vector<std::string>{"notes.txt", "b.dr2d"}));
  EXPECT_EQ(list.step(+1, drawable), "c.svg");
  // Past the last drawable file, step returns nullopt and current stays on c.svg.
  EXPECT_EQ(list.step(+1, drawable), std::nullopt) << "no wrap at the end";
  EXPECT_EQ(list.current(), "c.svg");
  EXPECT_EQ(list.step(-1, drawable), "b.dr2d");
  EXPECT_EQ(list.step(-1, drawable), "a.wmf");
  EXPECT_EQ(list.step(-1, drawable), std::nullopt);
  // An empty list has nothing to step to.
  EXPECT_EQ(FileList().step(+1, any), std::nullopt);
}

TEST(FileListTest, OneFileStepsThroughItsFolderInNaturalOrder) {
  fs::path dir = fs::temp_directory_path() / ("plotmira_file_list_" + std::to_string(getpid()));
  // A folder named like a drawing is passed over.
  fs::create_directories(dir / "sub.wmf");  // folders are passed over
  for (const char* name : {"p10.wmf", "p2.wmf", "p1.wmf", "P3.svg"})
    std::ofstream(dir / name) << "x";
  // In natural order p5 would fall between p2 and p10, yet stepping from p2 goes straight to p10,
  // so the FIFO never appears in the folder's list.
  ASSERT_EQ(mkfifo((dir / "p5.wmf").c_str(), 0600), 0);  // never opened: it would block

  FileList list = FileList::of_single((dir / "p2.wmf").string());
  EXPECT_EQ(list.current(), (dir / "p2.wmf").string());
  EXPECT_EQ(list.step(+1, any), (dir / "p10.wmf").string());
  EXPECT_EQ(list.step(+1, any), std::nullopt);
  EXPECT_EQ(list.step(-1, any), (dir / "p2.wmf").string());
  EXPECT_EQ(list.step(-1, any), (dir / "p1.wmf").string());
  // 'P' sorts before 'p' bytewise, so P3.svg comes before p1.wmf.
  EXPECT_EQ(list.step(-1, any), (dir / "P3.svg").string());  // bytewise: capitals first
  fs::remove_all(dir);

  // Runs of digits compare as numbers (2 before 10, 02 before 10, 9 before 10), and a name that is
  // a prefix of another comes first.
  EXPECT_TRUE(file_name_less("a2", "a10"));
  EXPECT_TRUE(file_name_less("a02", "a10"));
  EXPECT_FALSE(file_name_less("a10", "a9"));
  EXPECT_TRUE(file_name_less("a", "a1"));
}

}  // namespace
