/*
 * Keeps the list of files the view steps through and the position of the one shown. A list made
 * from one path holds only that path in single_ until the first step, when read_folder replaces it
 * with the regular files of the path's folder, sorted by file_name_less; the opened path is kept
 * exactly as given, and the others get the same folder prefix. step walks from current_ in one
 * direction, asking the caller which files can be drawn, while move_to repositions without asking.
 */
#include "gui/file_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

FileList::FileList(std::vector<std::string> files) : files_(std::move(files)) {}

FileList FileList::of_single(const std::string& path) {
  FileList list;
  list.single_ = path;
  return list;
}

const std::string& FileList::current() const {
  // While single_ is set the folder is still unread and files_ is empty, so the one path is what
  // is shown.
  if (!single_.empty()) return single_;
  // Static, so that the reference returned when the index is past the end stays valid after the
  // call.
  static const std::string none;
  return current_ < files_.size() ? files_[current_] : none;
}

void FileList::read_folder() {
  std::string shown = single_;
  single_.clear();
  fs::path folder = fs::path(shown).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    // Regular files only: a FIFO or device among them would block the reader.
    if (!it->is_regular_file(type_ec)) continue;
    names.push_back(it->path().filename().string());
  }
  std::string shown_name = fs::path(shown).filename().string();
  // The opened file is added even when the listing failed or missed it, so that the loop below
  // always sets current_ to it.
  if (std::find(names.begin(), names.end(), shown_name) == names.end()) names.push_back(shown_name);
  std::sort(names.begin(), names.end(), file_name_less);
  // Example: "a.svg" has no parent, so the folder read is "." but the names stay bare; "dir/a.svg"
  // gives "dir/" plus each name.
  std::string prefix = fs::path(shown).parent_path().empty() ? "" : folder.string() + "/";
  files_.clear();
  for (const std::string& name : names) {
    if (name == shown_name) current_ = files_.size();
    files_.push_back(name == shown_name ? shown : prefix + name);
  }
}

std::optional<std::string> FileList::step(int direction,
                                          const std::function<bool(const std::string&)>& drawable) {
  if (!single_.empty()) read_folder();
  if (files_.empty() || direction == 0) return std::nullopt;
  std::size_t i = current_;
  // Stops at either end without wrapping: from index 0 a backward step returns nothing and
  // current_ stays put.
  while (direction > 0 ? i + 1 < files_.size() : i > 0) {
    i = direction > 0 ? i + 1 : i - 1;
    if (drawable(files_[i])) {
      current_ = i;
      return files_[i];
    }
  }
  return std::nullopt;
}

void FileList::move_to(const std::string& path) {
  auto found = std::find(files_.begin(), files_.end(), path);
  if (found != files_.end()) current_ = static_cast<std::size_t>(found - files_.begin());
}

bool file_name_less(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && a[ei] == '0') ++ei;
      while (ej < b.size() && b[ej] == '0') ++ej;
      // Example: "a2" against "a10": the runs "2" and "10" differ in length, so "a2" sorts first.
      std::size_t ni = ei, nj = ej;
      while (ni < a.size() && is_digit(a[ni])) ++ni;
      while (nj < b.size() && is_digit(b[nj])) ++nj;
      // Without leading zeros, the longer run of digits is the larger number.
      if (ni - ei != nj - ej) return ni - ei < nj - ej;
      int order = a.compare(ei, ni - ei, b, ej, nj - ej);
      if (order != 0) return order < 0;
      // Equal values with different leading zeros, such as "a01" and "a1", go on to compare what
      // follows the runs.
      i = ni, j = nj;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i, ++j;
  }
  // When one name is a prefix of the other the shorter sorts first; equal remainders give false,
  // so the order stays strict.
  return a.size() - i < b.size() - j;
}
