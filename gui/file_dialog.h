#pragma once
// The open and save dialogs. They share one drawer and file name memory, so
// that every dialog starts where the previous one ended.

#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/file_request.h"

class FileDialog {
 public:
  FileDialog() = default;
  ~FileDialog();
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;

  // The chosen paths: one for a save, one or more for an open.
  using Chosen = std::function<void(const std::vector<std::string>& paths)>;

  // Shows the dialog for `use` over `parent`, starting in `drawer` with
  // `proposed` as the file name (selected, for an open, when it exists there).
  // When files are chosen, drawer and file_name receive the (first) choice
  // and on_chosen the joined paths; on cancel nothing changes. Both strings
  // must outlive the dialog. Ignored while a dialog is showing.
  void request(Gtk::Window& parent, FileRequestUse use, std::string& drawer, std::string& file_name,
               const std::string& proposed, Chosen on_chosen);

 private:
  Glib::RefPtr<Gtk::FileChooserNative> dialog_;
  gulong toplevels_handler_ = 0;  // watches for the chooser's replace question
};
