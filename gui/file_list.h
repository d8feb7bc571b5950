#pragma once
// The files the view steps through with Page Down and Page Up: those given
// together (command line, drop, open dialog), or, when one file was opened,
// the files of its folder. Free of the toolkit so that it can be tested alone.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class FileList {
 public:
  FileList() = default;
  // Several files given at once, in their order; the first is shown.
  explicit FileList(std::vector<std::string> files);
  // One file: the list is its folder's regular files in name order
  // (numbers compared by value), read when the view first steps.
  static FileList of_single(const std::string& path);

  bool empty() const { return files_.empty() && single_.empty(); }
  const std::string& current() const;
  // The next (direction > 0) or previous file for which `drawable` holds,
  // without wrapping around; nothing at either end. `drawable` is asked
  // about each file passed over, in order.
  std::optional<std::string> step(int direction,
                                  const std::function<bool(const std::string&)>& drawable);
  // Makes `path` the current file, as a step to it does.
  void move_to(const std::string& path);

  const std::vector<std::string>& files() const { return files_; }

 private:
  void read_folder();

  std::vector<std::string> files_;
  std::size_t current_ = 0;
  std::string single_;  // the one file opened, until its folder is read
};

// "a2" before "a10": runs of digits compare by value, the rest bytewise.
bool file_name_less(const std::string& a, const std::string& b);
