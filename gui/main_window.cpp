/*
 * Builds the main window and the menu bar it shares with the application. The constructor lays out
 * the widgets, then add_actions registers the "win." actions that the buttons, the menus from
 * main_window_menu and the keys from main_window_set_accels name, so those strings must match
 * across all three. The view is the hub: actions, keys and drops call into it, and its status and
 * drawing-changed signals come back to update the status line, the title and which actions are
 * enabled. Files passed in are loaded last, after every action exists.
 */
#include "gui/main_window.h"

#include <gtk/gtk.h>

#include "gui/about.h"
#include "gui/drop.h"

namespace {

// The most entries the recent submenu lists.
constexpr int kRecentShown = 10;

// The files this program opened, most recent first.
void fill_recent(const Glib::RefPtr<Gio::Menu>& menu) {
  // Rebuilt from scratch on each call, so a changed history never leaves stale entries behind.
  menu->remove_all();
  auto items = Gtk::RecentManager::get_default()->get_items();
  std::string program = Glib::get_prgname();
  int shown = 0;
  for (const auto& info : items) {
    if (shown == kRecentShown) break;
    // Skipped entries do not count toward kRecentShown, so up to ten usable files are listed even
    // when others are missing, remote or from other programs.
    if (!info->is_local() || !info->exists() || !info->has_application(program)) continue;
    std::string path = Glib::filename_from_uri(info->get_uri());
    auto item = Gio::MenuItem::create(info->get_display_name(), "");
    // The path travels as the action's string parameter; the "open-recent" handler in add_actions
    // reads it back and loads it.
    item->set_action_and_target("win.open-recent", Glib::Variant<Glib::ustring>::create(path));
    menu->append_item(item);
    ++shown;
  }
}

}  // namespace

MainWindow::MainWindow(const std::vector<std::string>& files)
    : hscrollbar_(view_.hadjustment(), Gtk::Orientation::HORIZONTAL),
      vscrollbar_(view_.vadjustment(), Gtk::Orientation::VERTICAL) {
  set_title("Plotmira");
  set_name("plotmira-main");

  top_row_.append(open_button_);
  open_button_.set_hexpand(true);
  top_frame_.set_child(top_row_);

  // The scrollbars lie over the view's edges, so that showing them never
  // changes the view's size.
  overlay_.set_child(view_);
  hscrollbar_.set_valign(Gtk::Align::END);
  vscrollbar_.set_halign(Gtk::Align::END);
  overlay_.add_overlay(hscrollbar_);
  overlay_.add_overlay(vscrollbar_);
  view_frame_.set_child(overlay_);
  view_frame_.set_hexpand(true);
  view_frame_.set_vexpand(true);
  // Run on every change of either adjustment, since a new content or page size decides whether
  // each direction scrolls.
  auto show_scrollbars = [this] {
    hscrollbar_.set_visible(view_.scrolls_horizontally());
    vscrollbar_.set_visible(view_.scrolls_vertically());
  };
  view_.hadjustment()->signal_changed().connect(show_scrollbars);
  view_.vadjustment()->signal_changed().connect(show_scrollbars);
  // Called once so that the scrollbars start in the right state before any adjustment changes.
  show_scrollbars();

  bottom_row_.set_homogeneous(true);
  for (Gtk::Button* button : {&save_pdf_, &save_svg_, &save_eps_, &save_png_}) {
    bottom_row_.append(*button);
  }
  bottom_frame_.set_child(bottom_row_);

  status_.set_xalign(0);
  status_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
  status_.set_max_width_chars(1);  // a long text is shortened, never widens the window
  status_.set_margin_start(6);
  status_.set_margin_end(6);
  status_.set_margin_top(2);
  status_.set_margin_bottom(2);
  // Set from the view at once; later texts arrive through the signal below.
  status_.set_text(view_.status_text());
  view_.signal_status_changed().connect([this](const std::string& text) {
    status_.set_text(text);
    // The tooltip carries the full text that the middle ellipsis may cut.
    status_.set_tooltip_text(text);
  });
  view_.signal_drawing_changed().connect(sigc::mem_fun(*this, &MainWindow::drawing_changed));

  root_.append(top_frame_);
  root_.append(view_frame_);
  root_.append(bottom_frame_);
  root_.append(status_);
  set_child(root_);

  // Buttons act when they are released.
  open_button_.signal_clicked().connect([this] { view_.open(); });
  save_pdf_.set_action_name("win.save-pdf");
  save_svg_.set_action_name("win.save-svg");
  save_eps_.set_action_name("win.save-eps");
  save_png_.set_action_name("win.save-png");

  // Actions come before drawing_changed, which looks them up by name to enable or disable them;
  // called earlier, its lookups would find nothing.
  add_actions();
  add_drop_target();
  add_keys();
  set_show_menubar(true);
  // Sets the plain title and disables the drawing actions for the still empty view.
  drawing_changed();

  // One path goes to load, several to load_list; an empty list leaves the view empty.
  if (files.size() == 1) view_.load(files.front());
  if (files.size() > 1) view_.load_list(files);
}

void MainWindow::add_actions() {
  add_action("open", [this] { view_.open(); });
  add_action_with_parameter(
      "open-recent", Glib::Variant<Glib::ustring>::variant_type(),
      [this](const Glib::VariantBase& value) {
        // The parameter is the path that fill_recent put on the menu item.
        view_.load(Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(value).get());
      });
  add_action("reload", [this] { view_.reload(); });
  add_action("next", [this] { view_.go(+1); });
  add_action("previous", [this] { view_.go(-1); });
  add_action("save-pdf", [this] { view_.save(ExportFormat::Pdf); });
  add_action("save-svg", [this] { view_.save(ExportFormat::Svg); });
  add_action("save-eps", [this] { view_.save(ExportFormat::Eps); });
  add_action("save-png", [this] { view_.save(ExportFormat::Png); });
  add_action("copy", [this] { view_.copy(); });
  add_action("print", [this] { view_.print(); });
  add_action("zoom-in", [this] { view_.zoom_step(true); });
  add_action("zoom-out", [this] { view_.zoom_step(false); });
  add_action("best-fit", [this] { view_.best_fit(); });
  add_action("natural-size", [this] { view_.natural_size(); });
  // A boolean stateful action whose handler flips the state itself and passes the new value to the
  // view, so each activation toggles stretching and the menu's check mark follows.
  auto stretch = add_action_bool("stretch", false);
  // Captured as a raw pointer: a RefPtr held in the action's own handler would keep the action
  // alive through itself.
  stretch->signal_activate().connect([this, stretch = stretch.get()](const Glib::VariantBase&) {
    bool on = false;
    stretch->get_state(on);
    stretch->change_state(!on);
    view_.set_stretch(!on);
  });
  add_action_radio_string(
      "background",
      [this](const Glib::ustring& value) {
        // The state is changed here so that the menu marks the chosen background.
        if (auto action = std::dynamic_pointer_cast<Gio::SimpleAction>(lookup_action("background")))
          action->change_state(value);
        // Any value other than "white" or "dark" gives the checkerboard, which is also the initial
        // state.
        view_.set_background(value == "white"  ? ViewBackground::White
                             : value == "dark" ? ViewBackground::Dark
                                               : ViewBackground::Checkerboard);
      },
      "checkerboard");
  add_action("fullscreen", [this] {
    if (is_fullscreen()) {
      unfullscreen();
    } else {
      fullscreen();
    }
  });
  add_action("about", [this] { show_about(); });
  add_action("about-toolkit", [this] { show_about_toolkit(); });
  add_action("quit", [this] { close(); });
}

void MainWindow::drawing_changed() {
  std::string path = view_.shown_path();
  // Example: "/tmp/plot.svg" gives "plot.svg – Plotmira"; an empty path gives the bare program
  // name.
  set_title(path.empty() ? "Plotmira" : Glib::path_get_basename(path) + " \u2013 Plotmira");
  // Nothing to save, copy or print until a drawing is shown.
  for (const char* name : {"save-pdf", "save-svg", "save-eps", "save-png", "copy", "print",
                           "zoom-in", "zoom-out", "best-fit", "natural-size"}) {
    // A name with no simple action behind it is skipped.
    if (auto action = std::dynamic_pointer_cast<Gio::SimpleAction>(lookup_action(name)))
      action->set_enabled(view_.has_drawing());
  }
}

void MainWindow::add_drop_target() {
  // Accepts only a file list, and only as a copy.
  auto target = Gtk::DropTarget::create(GDK_TYPE_FILE_LIST, Gdk::DragAction::COPY);
  // Connected to run before the default handler.
  target->signal_drop().connect(sigc::mem_fun(*this, &MainWindow::on_drop), false);
  add_controller(target);
}

void MainWindow::add_keys() {
  // Arrows scroll the view, or go to the next or previous file when it does
  // not scroll that way; Page Down and Page Up always go.
  auto keys = Gtk::EventControllerKey::create();
  // Capture phase: the window sees each key before the focused widget, so the arrows reach the
  // view even while a button has focus.
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect(
      [this, keys = keys.get()](guint key, guint, Gdk::ModifierType state) {
        // Keys pressed in an open menu are the menu's.
        GdkEvent* event =
            gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(keys->gobj()));
        // A menu opened from the window has its own surface, while the window's widgets share the
        // window's.
        if (event && gdk_event_get_surface(event) != get_surface()->gobj()) return false;
        const auto kMods = Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::ALT_MASK |
                           Gdk::ModifierType::SHIFT_MASK;
        // Any of Control, Alt or Shift passes the key on, so combinations such as Control with an
        // arrow keep their own meaning.
        if ((state & kMods) != Gdk::ModifierType(0)) return false;
        // The distance of one arrow press, in the units scroll_by takes.
        constexpr double kStep = 48;
        switch (key) {
          // Returning true marks the key handled so that it goes no further.
          case GDK_KEY_Page_Down: view_.go(+1); return true;
          case GDK_KEY_Page_Up: view_.go(-1); return true;
          case GDK_KEY_Right:
            if (view_.scrolls_horizontally()) {
              view_.scroll_by(kStep, 0);
            } else {
              view_.go(+1);
            }
            return true;
          case GDK_KEY_Left:
            if (view_.scrolls_horizontally()) {
              view_.scroll_by(-kStep, 0);
            } else {
              view_.go(-1);
            }
            return true;
          case GDK_KEY_Down:
            // Up and Down never change files: when the view does not scroll vertically the key
            // passes on to the focused widget.
            if (!view_.scrolls_vertically()) return false;
            view_.scroll_by(0, kStep);
            return true;
          case GDK_KEY_Up:
            if (!view_.scrolls_vertically()) return false;
            view_.scroll_by(0, -kStep);
            return true;
          case GDK_KEY_Escape:
            // Escape only leaves full screen; otherwise it passes on.
            if (!is_fullscreen()) return false;
            unfullscreen();
            return true;
          default: return false;
        }
      },
      false);
  add_controller(keys);
}

bool MainWindow::on_drop(const Glib::ValueBase& value, double, double) {
  // gobj gives the underlying GValue that drop_paths reads.
  std::vector<std::string> paths = drop_paths(value.gobj());
  // Returning false refuses a drop with no local file, so the view keeps what it shows.
  if (paths.empty()) return false;
  if (paths.size() == 1) {
    view_.load(paths.front());
  } else {
    view_.load_list(paths);
  }
  return true;
}

void MainWindow::show_about() {
  // Created on first use and kept, so later requests present the same dialog again.
  if (!about_) about_ = about_dialog_create(*this);
  about_->present();
}

void MainWindow::show_about_toolkit() {
  // Kept apart from the program's about dialog, and likewise made only once.
  if (!about_toolkit_) about_toolkit_ = about_toolkit_dialog_create(*this);
  about_toolkit_->present();
}

Glib::RefPtr<Gio::Menu> main_window_menu() {
  auto open = Gio::Menu::create();
  open->append("Open...", "win.open");
  // Static: one recent submenu serves every menu this function builds, and the lambda below
  // reaches it without capturing.
  static Glib::RefPtr<Gio::Menu> recent = Gio::Menu::create();
  fill_recent(recent);
  // Every change in the desktop's recent history refills the submenu.
  Gtk::RecentManager::get_default()->signal_changed().connect([] { fill_recent(recent); });
  open->append_submenu("Open Recent", recent);
  open->append("Reload", "win.reload");
  auto save = Gio::Menu::create();
  save->append("Save as PDF...", "win.save-pdf");
  save->append("Save as SVG...", "win.save-svg");
  save->append("Save as EPS...", "win.save-eps");
  save->append("Save as PNG...", "win.save-png");
  save->append("Copy", "win.copy");
  save->append("Print...", "win.print");
  auto about = Gio::Menu::create();
  about->append("About...", "win.about");
  about->append("About GTK...", "win.about-toolkit");
  auto quit = Gio::Menu::create();
  quit->append("Quit...", "win.quit");
  auto project = Gio::Menu::create();
  // Sections appear as groups separated from each other within the one Project menu.
  project->append_section(open);
  project->append_section(save);
  project->append_section(about);
  project->append_section(quit);

  auto zoom = Gio::Menu::create();
  zoom->append("Zoom In", "win.zoom-in");
  zoom->append("Zoom Out", "win.zoom-out");
  zoom->append("Best Fit", "win.best-fit");
  zoom->append("Natural Size", "win.natural-size");
  zoom->append("Stretch to Window", "win.stretch");
  auto background = Gio::Menu::create();
  // The part after "::" is the target, so each item sets one state of the radio action
  // "background".
  background->append("Checkerboard", "win.background::checkerboard");
  background->append("White", "win.background::white");
  background->append("Dark", "win.background::dark");
  auto files = Gio::Menu::create();
  files->append("Next File", "win.next");
  files->append("Previous File", "win.previous");
  files->append("Full Screen", "win.fullscreen");
  auto view = Gio::Menu::create();
  view->append_section(zoom);
  view->append_submenu("Background", background);
  view->append_section(files);

  auto bar = Gio::Menu::create();
  bar->append_submenu("Project", project);
  bar->append_submenu("View", view);
  return bar;
}

void main_window_set_accels(Gtk::Application& app) {
  // These name the same "win." actions as the menus and buttons; a name that add_actions does not
  // register has no effect.
  app.set_accel_for_action("win.open", "<Control>o");
  app.set_accel_for_action("win.about", "<Control>i");
  app.set_accel_for_action("win.about-toolkit", "<Control>question");
  app.set_accel_for_action("win.quit", "<Control>q");
  app.set_accels_for_action("win.reload", {"F5", "<Control>r"});
  app.set_accel_for_action("win.copy", "<Control>c");
  app.set_accel_for_action("win.print", "<Control>p");
  app.set_accels_for_action("win.zoom-in", {"<Control>plus", "<Control>equal", "<Control>KP_Add"});
  app.set_accels_for_action("win.zoom-out", {"<Control>minus", "<Control>KP_Subtract"});
  app.set_accels_for_action("win.best-fit", {"<Control>0", "<Control>KP_0"});
  app.set_accels_for_action("win.natural-size", {"<Control>1", "<Control>KP_1"});
  app.set_accel_for_action("win.fullscreen", "F11");
  app.set_accel_for_action("win.next", "Page_Down");
  app.set_accel_for_action("win.previous", "Page_Up");
}
