#include "gui/file_dialog.h"

#include <gtk/gtk.h>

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

// The chooser asks before it replaces a file, with Replace as its default:
// two presses of Return would replace. Once such a question is up, its
// default and focus move to Cancel.
gboolean default_to_cancel(gpointer weak) {
  auto* dialog = static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(weak)));
  if (!dialog) return G_SOURCE_REMOVE;
  // The chooser sets the question's parent after making it: looked at now.
  GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  if (parent && GTK_IS_FILE_CHOOSER(parent)) {
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    if (GtkWidget* cancel =
            gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL)) {
      gtk_widget_grab_focus(cancel);
    }
  }
  g_object_unref(dialog);
  return G_SOURCE_REMOVE;
}

void free_weak_ref(gpointer weak) {
  g_weak_ref_clear(static_cast<GWeakRef*>(weak));
  delete static_cast<GWeakRef*>(weak);
}

void on_toplevels_changed(GListModel* toplevels, guint position, guint, guint added, gpointer) {
  for (guint i = position; i < position + added; ++i) {
    GObject* window = static_cast<GObject*>(g_list_model_get_item(toplevels, i));
    if (GTK_IS_MESSAGE_DIALOG(window)) {
      auto* weak = new GWeakRef;
      g_weak_ref_init(weak, window);
      // After the chooser has set its own default.
      g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, default_to_cancel, weak, free_weak_ref);
    }
    g_object_unref(window);
  }
}

}  // namespace

FileDialog::~FileDialog() {
  if (toplevels_handler_)
    g_signal_handler_disconnect(gtk_window_get_toplevels(), toplevels_handler_);
}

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

  if (wanted.save && !toplevels_handler_) {
    toplevels_handler_ = g_signal_connect(gtk_window_get_toplevels(), "items-changed",
                                          G_CALLBACK(on_toplevels_changed), nullptr);
  }

  dialog.signal_response().connect(
      [this, &drawer, &file_name, on_chosen = std::move(on_chosen)](int response) {
        std::vector<std::string> chosen;
        if (response == Gtk::ResponseType::ACCEPT) {
          // Through the C interface: the list's items are plain GFiles.
          GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog_->gobj()));
          for (guint i = 0; files && i < g_list_model_get_n_items(files); ++i) {
            auto* file = static_cast<GFile*>(g_list_model_get_item(files, i));
            if (char* path = g_file_get_path(file)) {
              chosen.emplace_back(path);
              g_free(path);
            }
            g_object_unref(file);
          }
          if (files) g_object_unref(files);
        }
        if (chosen.empty()) return;  // cancelled, or no local file
        file_request_split(chosen.front(), drawer, file_name);
        on_chosen(chosen);
      });
  dialog.show();
}
