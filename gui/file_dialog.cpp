#include "gui/file_dialog.h"

namespace {

Glib::RefPtr<Gtk::FileFilter> make_filter(const FileFilterSpec& wanted) {
  auto filter = Gtk::FileFilter::create();
  filter->set_name(Glib::ustring(wanted.name.data(), wanted.name.size()));
  if (wanted.suffixes.empty()) filter->add_pattern("*");
  for (std::string_view suffix : wanted.suffixes) filter->add_suffix(std::string(suffix));
  return filter;
}

// The drawer as a folder the dialog can show: relative drawers are taken
// from the current directory; one that does not exist (the initial "Vector"
// usually) leaves the dialog in the current directory.
Glib::RefPtr<Gio::File> start_folder(const std::string& drawer) {
  if (drawer.empty() || !Glib::file_test(drawer, Glib::FileTest::IS_DIR)) {
    return Gio::File::create_for_path(Glib::get_current_dir());
  }
  return Gio::File::create_for_path(drawer);
}

}  // namespace

void FileDialog::request(Gtk::Window& parent, FileRequestUse use, std::string& drawer,
                         std::string& file_name, const std::string& proposed, Chosen on_chosen) {
  if (dialog_ && dialog_->get_visible()) return;
  const FileRequestSpec& wanted = file_request_spec(use);
  auto action = wanted.save ? Gtk::FileChooser::Action::SAVE : Gtk::FileChooser::Action::OPEN;
  // In save mode the dialog asks before it lets an existing file be replaced.
  dialog_ = Gtk::FileChooserNative::create(Glib::ustring(wanted.title.data(), wanted.title.size()),
                                           parent, action, "OK", "Cancel");
  Gtk::FileChooserNative& dialog = *dialog_;
  dialog.set_modal(true);
  dialog.set_select_multiple(!wanted.save);
  // The first filter added is the one in effect.
  for (const FileFilterSpec& filter : wanted.filters) dialog.add_filter(make_filter(filter));

  try {
    // One call only: selecting a file after setting the folder made the
    // chooser cancel its first folder load and report it as an error.
    std::string existing = file_request_join(drawer, proposed);
    if (!wanted.save && !proposed.empty() &&
        Glib::file_test(existing, Glib::FileTest::IS_REGULAR)) {
      dialog.set_file(Gio::File::create_for_path(existing));
    } else {
      dialog.set_current_folder(start_folder(drawer));
      if (wanted.save) dialog.set_current_name(proposed);
    }
  } catch (const Glib::Error&) {
    // A folder that cannot be shown leaves the dialog wherever it opens.
  }

  dialog.signal_response().connect(
      [this, &drawer, &file_name, on_chosen = std::move(on_chosen)](int response) {
        std::vector<std::string> chosen;
        if (response == Gtk::ResponseType::ACCEPT) {
          auto files = dialog_->get_files();
          for (guint i = 0; i < files->get_n_items(); ++i) {
            auto file = std::dynamic_pointer_cast<Gio::File>(files->get_object(i));
            if (file && !file->get_path().empty()) chosen.push_back(file->get_path());
          }
        }
        if (chosen.empty()) return;  // cancelled, or no local file
        file_request_split(chosen.front(), drawer, file_name);
        on_chosen(chosen);
      });
  dialog.show();
}
