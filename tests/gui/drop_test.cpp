/*
 * Checks drop_paths, which turns a dropped GValue into local file paths. DroppedFiles builds a GDK
 * file-list value from GFiles in the form a drop target delivers. The test expects local paths to
 * keep their drop order, files given only by a URI to be left out, and any value that is not a
 * file list to give an empty result.
 */
#include "gui/drop.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

namespace {

// A GValue holding a dropped file list, as the drop target hands it over.
class DroppedFiles {
 public:
  // The GFiles passed in are owned here: value_ takes the new GdkFileList, and g_slist_free_full
  // then drops the list's references to the files.
  explicit DroppedFiles(std::initializer_list<GFile*> files) {
    GSList* list = nullptr;
    for (GFile* file : files) list = g_slist_append(list, file);
    g_value_init(&value_, GDK_TYPE_FILE_LIST);
    g_value_take_boxed(&value_, gdk_file_list_new_from_list(list));
    g_slist_free_full(list, g_object_unref);
  }
  // g_value_unset releases the file list that value_ took.
  ~DroppedFiles() { g_value_unset(&value_); }
  const GValue* value() const { return &value_; }

 private:
  GValue value_ = G_VALUE_INIT;
};

TEST(DropTest, KeepsTheLocalFilesInOrder) {
  using Paths = std::vector<std::string>;
  DroppedFiles two({g_file_new_for_path("/data/first.wmf"), g_file_new_for_path("/data/b.svg")});
  EXPECT_EQ(drop_paths(two.value()), (Paths{"/data/first.wmf", "/data/b.svg"}));

  DroppedFiles remote_first(
      {g_file_new_for_uri("http://example.invalid/a.wmf"), g_file_new_for_path("/data/b.svg")});
  // The remote file is left out, and the local one after it is still returned.
  EXPECT_EQ(drop_paths(remote_first.value()), (Paths{"/data/b.svg"}));

  DroppedFiles none({});
  EXPECT_EQ(drop_paths(none.value()), Paths{});

  // A string holding a path is not a file list, so it yields no paths.
  GValue text = G_VALUE_INIT;
  g_value_init(&text, G_TYPE_STRING);
  g_value_set_string(&text, "/data/first.wmf");
  EXPECT_EQ(drop_paths(&text), Paths{});
  g_value_unset(&text);
}

}  // namespace
