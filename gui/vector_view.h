#pragma once
// The view: shows the current drawing, fitted with its proportions or at the
// user's zoom, scrolled by drag, wheel, keys and scrollbars; its thread
// renders exactly what is in sight, sharp at the display's scale. It owns the
// loaded drawing and saves, copies and prints it. The geometry lives in
// view_geometry (no toolkit); this class only connects it to GTK.

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "app/export.h"
#include "gui/background_tasks.h"
#include "gui/drawing_load.h"
#include "gui/file_dialog.h"
#include "gui/file_list.h"
#include "gui/render_loop.h"
#include "gui/view_geometry.h"
#include "gui/view_status.h"

enum class ViewBackground { Checkerboard, White, Dark };

class VectorView : public Gtk::Widget {
 public:
  static constexpr int kMinWidth = 320;
  static constexpr int kMinHeight = 240;
  static constexpr int kDefaultWidth = 640;
  static constexpr int kDefaultHeight = 480;

  VectorView();
  ~VectorView() override;

  // Files. open() asks in the dialog (several may be chosen); load() shows
  // one file and steps through its folder; load_list() steps through the
  // given files. Reading and detection happen off the GUI thread.
  void open();
  void load(const std::string& path);
  void load_list(std::vector<std::string> paths);
  void reload();
  void go(int direction);  // the next (+1) or previous (-1) drawable file

  void save(ExportFormat format);
  void copy();
  void print();

  void zoom_step(bool in);
  void best_fit();
  void natural_size();
  void set_stretch(bool stretch);
  void set_background(ViewBackground background);
  void scroll_by(double dx, double dy);
  bool scrolls_horizontally() const { return view_scroll_limit_x(geometry_) > 0; }
  bool scrolls_vertically() const { return view_scroll_limit_y(geometry_) > 0; }

  bool has_drawing() const { return drawing_ && document_kind_is_drawn(drawing_->kind); }
  std::string shown_path() const { return drawing_ ? drawing_->path : std::string(); }
  const ViewGeometry& geometry() const { return geometry_; }
  Glib::RefPtr<Gtk::Adjustment> hadjustment() const { return hadjustment_; }
  Glib::RefPtr<Gtk::Adjustment> vadjustment() const { return vadjustment_; }

  const std::string& status_text() const { return status_text_; }
  sigc::signal<void(const std::string&)>& signal_status_changed() { return status_changed_; }
  // The shown file changed (title, which actions apply).
  sigc::signal<void()>& signal_drawing_changed() { return drawing_changed_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int for_size, int& minimum, int& natural,
                     int& minimum_baseline, int& natural_baseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;
  void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

 private:
  void start_load(const std::string& path, bool keep_view);
  void show_drawing(const LoadedDrawing& drawing, bool keep_view);
  void watch(const std::string& path);
  void geometry_changed();
  void request_render();
  void take_picture();
  void update_adjustments();
  void export_to(ExportFormat format, const std::string& output_path);
  void show_message(const std::string& title, const std::string& text);
  void update_status(const std::string& note = {});
  void add_controllers();
  Gtk::Window* window();

  std::shared_ptr<const LoadedDrawing> drawing_;
  FileList files_;
  std::uint64_t load_serial_ = 0;
  ViewGeometry geometry_;
  bool stretch_ = false;
  ViewBackground background_ = ViewBackground::Checkerboard;

  // The picture on show and what it was rendered for.
  Glib::RefPtr<Gdk::Texture> picture_;
  RenderRect picture_rect_;
  std::shared_ptr<const LoadedDrawing> picture_drawing_;
  RenderJob last_job_;
  std::uint64_t render_serial_ = 0;

  Glib::RefPtr<Gtk::Adjustment> hadjustment_;
  Glib::RefPtr<Gtk::Adjustment> vadjustment_;
  bool updating_adjustments_ = false;
  double pointer_x_ = -1, pointer_y_ = -1;
  double drag_start_x_ = 0, drag_start_y_ = 0;

  Glib::RefPtr<Gio::FileMonitor> monitor_;
  sigc::connection reload_timer_;

  ViewStatusInput status_;
  std::string status_text_;
  sigc::signal<void(const std::string&)> status_changed_;
  sigc::signal<void()> drawing_changed_;
  FileDialog file_dialog_;
  std::string drawer_ = "Vector";
  std::string file_name_;
  std::unique_ptr<Gtk::MessageDialog> message_;
  Glib::RefPtr<Gtk::PrintOperation> print_;
  BackgroundTasks tasks_;
  Glib::Dispatcher picture_dispatcher_;
  RenderLoop loop_;  // last: its thread may use the dispatcher until it ends
};
