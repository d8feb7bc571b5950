#pragma once
// The main window: the menus, the open button, the view with its scrollbars,
// the four save buttons and the status line; files dropped on it are loaded.

#include <gtkmm.h>

#include <string>
#include <vector>

#include "gui/vector_view.h"

class MainWindow : public Gtk::ApplicationWindow {
 public:
  // The files, when given, are loaded before the window is shown: one file
  // steps through its folder, several through themselves.
  explicit MainWindow(const std::vector<std::string>& files);

  VectorView& view() { return view_; }

 private:
  void add_actions();
  void add_drop_target();
  void add_keys();
  bool on_drop(const Glib::ValueBase& value, double x, double y);
  void drawing_changed();
  void show_about();
  void show_about_toolkit();

  Gtk::Box root_{Gtk::Orientation::VERTICAL};
  Gtk::Frame top_frame_;
  Gtk::Box top_row_{Gtk::Orientation::HORIZONTAL};
  Gtk::Button open_button_{"Open Vectorgraphic"};
  Gtk::Frame view_frame_;
  Gtk::Overlay overlay_;
  VectorView view_;
  Gtk::Scrollbar hscrollbar_;
  Gtk::Scrollbar vscrollbar_;
  Gtk::Frame bottom_frame_;
  Gtk::Box bottom_row_{Gtk::Orientation::HORIZONTAL};
  Gtk::Button save_pdf_{"Save as PDF..."};
  Gtk::Button save_svg_{"Save as SVG..."};
  Gtk::Button save_eps_{"Save as EPS..."};
  Gtk::Button save_png_{"Save as PNG..."};
  Gtk::Label status_;
  std::unique_ptr<Gtk::AboutDialog> about_;
  std::unique_ptr<Gtk::AboutDialog> about_toolkit_;
};

// The menus, shared by the application's windows; "Open Recent" lists the
// recent files of the desktop and follows its changes.
Glib::RefPtr<Gio::Menu> main_window_menu();
// The keys of the menus' actions (listed in the README).
void main_window_set_accels(Gtk::Application& app);
