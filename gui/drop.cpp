/*
 * Turns a dropped GdkFileList value into local file paths, skipping files that have no local path;
 * any other value gives an empty list.
 */
#include "gui/drop.h"

#include <gdk/gdk.h>

std::vector<std::string> drop_paths(const GValue* value) {
  std::vector<std::string> paths;
  if (!value || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return paths;
  auto* list = static_cast<GdkFileList*>(g_value_get_boxed(value));
  if (!list) return paths;
  GSList* files = gdk_file_list_get_files(list);
  for (GSList* item = files; item; item = item->next) {
    char* path = g_file_get_path(G_FILE(item->data));
    if (!path) continue;
    paths.emplace_back(path);
    g_free(path);
  }
  g_slist_free(files);
  return paths;
}
