#pragma once
// Files dropped on the window: together they form the list the view steps
// through.

#include <glib-object.h>

#include <string>
#include <vector>

// The local paths of a dropped file list, in order; files that are not local
// are left out. Empty when the value holds no file list.
std::vector<std::string> drop_paths(const GValue* value);
