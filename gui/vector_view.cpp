/*
 * Connects the GTK widget to the toolkit-free geometry. Input controllers, size allocation and the
 * scrollbar adjustments all change geometry_, and geometry_changed() then syncs the adjustments,
 * asks the render loop for the visible rectangle and queues a redraw. Finished renders arrive
 * through picture_dispatcher_, become a texture in take_picture(), and are drawn in
 * snapshot_vfunc(), scaled to whatever the geometry is by then. Loading, folder stepping, export
 * and copy run through tasks_, and each load is stamped with load_serial_ so that only the newest
 * result is shown. The shown file is watched and reloaded once its changes pause, keeping the
 * current view.
 */
#include "gui/vector_view.h"

#include <algorithm>
#include <cmath>

#include "app/detect.h"
#include "app/render_document.h"
#include "app/thread_budget.h"
#include "gui/save_rules.h"

namespace {

// Picks the file dialog use for each export format.
FileRequestUse save_use(ExportFormat format) {
  switch (format) {
    case ExportFormat::Pdf: return FileRequestUse::SavePdf;
    case ExportFormat::Svg: return FileRequestUse::SaveSvg;
    case ExportFormat::Eps: return FileRequestUse::SaveEps;
    case ExportFormat::Png: return FileRequestUse::SavePng;
  }
  // Only reached for a value outside the four formats.
  return FileRequestUse::SavePdf;
}

// Splits on '/' only: a path with no slash is returned whole, and a path ending in '/' gives "".
std::string base_name(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The texture shares the surface's pixels and keeps the surface alive.
Glib::RefPtr<Gdk::Texture> texture_from_surface(CairoSurfacePtr surface) {
  // The size, stride and data pointer are read before release(), because after it the surface is
  // reached only through owned.
  int stride = cairo_image_surface_get_stride(surface.get());
  int height = cairo_image_surface_get_height(surface.get());
  int width = cairo_image_surface_get_width(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  cairo_surface_t* owned = surface.release();
  // The bytes span stride × height, so padding at row ends is included. owned is handed to the
  // free function, which destroys the surface when the bytes are freed.
  GBytes* bytes = g_bytes_new_with_free_func(
      data, static_cast<gsize>(stride) * static_cast<gsize>(height),
      [](gpointer s) { cairo_surface_destroy(static_cast<cairo_surface_t*>(s)); }, owned);
  // The stride is passed as the row length, so padded rows are read correctly.
  return Gdk::MemoryTexture::create(width, height, Gdk::MemoryTexture::DEFAULT_FORMAT,
                                    Glib::wrap(bytes), static_cast<gsize>(stride));
}

// The light checkerboard behind transparent parts: the same on every theme.
void paint_background(cairo_t* cr, ViewBackground background, const ViewRect& r) {
  // The clip to the content rectangle keeps the background under the drawing only. save/restore
  // undo the clip and the source afterwards.
  cairo_save(cr);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  switch (background) {
    case ViewBackground::White: cairo_set_source_rgb(cr, 1, 1, 1); break;
    case ViewBackground::Dark: cairo_set_source_rgb(cr, 0.16, 0.16, 0.16); break;
    case ViewBackground::Checkerboard: {
      // A 16×16 white tile with grey squares at its top-left and bottom-right corners, repeated,
      // gives 8-pixel checks. Nearest filtering keeps their edges sharp at any scale.
      cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
      cairo_t* t = cairo_create(tile);
      cairo_set_source_rgb(t, 1, 1, 1);
      cairo_paint(t);
      cairo_set_source_rgb(t, 0.86, 0.86, 0.86);
      cairo_rectangle(t, 0, 0, 8, 8);
      cairo_rectangle(t, 8, 8, 8, 8);
      cairo_fill(t);
      cairo_destroy(t);
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
      cairo_set_source(cr, pattern);
      // cairo_set_source keeps its own reference to the pattern, so the pattern and tile can be
      // released here.
      cairo_pattern_destroy(pattern);
      cairo_surface_destroy(tile);
      break;
    }
  }
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

// The render loop's callback only emits the dispatcher, so take_picture runs from the main loop,
// not from the loop's thread.
VectorView::VectorView()
    : Glib::ObjectBase("PlotmiraVectorView"),
      hadjustment_(Gtk::Adjustment::create(0, 0, 0)),
      vadjustment_(Gtk::Adjustment::create(0, 0, 0)),
      loop_([this] { picture_dispatcher_.emit(); }) {
  set_name("vector-view");
  set_hexpand(true);
  set_vexpand(true);
  set_focusable(true);
  set_overflow(Gtk::Overflow::HIDDEN);
  picture_dispatcher_.connect(sigc::mem_fun(*this, &VectorView::take_picture));
  for (auto adjustment : {hadjustment_, vadjustment_}) {
    adjustment->signal_value_changed().connect([this] {
      // configure() in update_adjustments also fires value_changed. The flag stops that echo from
      // writing the geometry back.
      if (updating_adjustments_) return;
      geometry_.scroll_x = hadjustment_->get_value();
      geometry_.scroll_y = vadjustment_->get_value();
      view_clamp_scroll(geometry_);
      geometry_changed();
    });
  }
  // The render rectangle is in device pixels, so a new scale factor needs a new picture.
  property_scale_factor().signal_changed().connect([this] { request_render(); });
  add_controllers();
  update_status();
}

VectorView::~VectorView() {
  // Cancels a render in progress; a picture it handed over is dropped.
  loop_.stop();
}

void VectorView::add_controllers() {
  auto motion = Gtk::EventControllerMotion::create();
  // The last pointer position is the anchor for Ctrl+scroll zoom. -1 after the pointer leaves
  // makes the zoom fall back to the view's centre.
  motion->signal_motion().connect([this](double x, double y) {
    pointer_x_ = x;
    pointer_y_ = y;
  });
  motion->signal_leave().connect([this] { pointer_x_ = pointer_y_ = -1; });
  add_controller(motion);

  auto scroll = Gtk::EventControllerScroll::create();
  scroll->set_flags(Gtk::EventControllerScroll::Flags::BOTH_AXES);
  scroll->signal_scroll().connect(
      [this, scroll = scroll.get()](double dx, double dy) {
        Gdk::ModifierType mods = scroll->get_current_event_state();
        bool discrete = scroll->get_unit() == Gdk::ScrollUnit::WHEEL;
        // Ctrl+scroll zooms by base^-dy. One wheel notch up (dy = -1) gives ×1.25, and a smooth dy
        // of 10 gives 1.01^-10 ≈ ×0.905. Zooming leaves stretch mode.
        if ((mods & Gdk::ModifierType::CONTROL_MASK) == Gdk::ModifierType::CONTROL_MASK) {
          double x = pointer_x_ >= 0 ? pointer_x_ : geometry_.view_width / 2;
          double y = pointer_y_ >= 0 ? pointer_y_ : geometry_.view_height / 2;
          double factor = std::pow(discrete ? 1.25 : 1.01, -dy);
          view_zoom_to(geometry_, view_zoom(geometry_) * factor, x, y);
          stretch_ = false;
          geometry_changed();
          return true;
        }
        // A wheel notch scrolls 48 pixels, the same as the adjustments' step. Smooth deltas are
        // used as they come.
        double step = discrete ? 48 : 1;
        // Shift turns a vertical-only wheel into horizontal scrolling.
        if ((mods & Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType::SHIFT_MASK && dx == 0)
          std::swap(dx, dy);
        scroll_by(dx * step, dy * step);
        return true;
      },
      false);
  add_controller(scroll);

  auto drag = Gtk::GestureDrag::create();
  drag->signal_drag_begin().connect([this](double, double) {
    // Drag offsets are measured from the start, so scroll = start − offset. Dragging right by 50
    // lowers scroll_x by 50, which moves the drawing with the pointer.
    drag_start_x_ = geometry_.scroll_x;
    drag_start_y_ = geometry_.scroll_y;
    if (view_scrolls(geometry_)) set_cursor("grabbing");
  });
  drag->signal_drag_update().connect([this](double dx, double dy) {
    geometry_.scroll_x = drag_start_x_ - dx;
    geometry_.scroll_y = drag_start_y_ - dy;
    view_clamp_scroll(geometry_);
    geometry_changed();
  });
  // An empty name restores the default cursor.
  drag->signal_drag_end().connect([this](double, double) { set_cursor(Glib::ustring()); });
  add_controller(drag);
}

Gtk::SizeRequestMode VectorView::get_request_mode_vfunc() const {
  return Gtk::SizeRequestMode::CONSTANT_SIZE;
}

// At least 320×240, preferring 640×480. -1 means no baseline.
void VectorView::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                               int& minimum_baseline, int& natural_baseline) const {
  bool horizontal = orientation == Gtk::Orientation::HORIZONTAL;
  minimum = horizontal ? kMinWidth : kMinHeight;
  natural = horizontal ? kDefaultWidth : kDefaultHeight;
  minimum_baseline = natural_baseline = -1;
}

void VectorView::size_allocate_vfunc(int width, int height, int) {
  // An unchanged size skips the re-render.
  if (width == geometry_.view_width && height == geometry_.view_height) return;
  view_set_size(geometry_, width, height);
  geometry_changed();
}

// Adjustments come first so the scrollbars match. The render is asked for next, and the redraw
// meanwhile shows the old picture scaled to the new geometry.
void VectorView::geometry_changed() {
  update_adjustments();
  request_render();
  queue_draw();
}

void VectorView::update_adjustments() {
  updating_adjustments_ = true;
  ViewRect c = view_content_rect(geometry_);
  // The range is max(content, view) with a page of the view's size. For content 1000 in a view of
  // 600, values run 0..400, the same as the scroll limit. A page step is 90% of the view.
  hadjustment_->configure(geometry_.scroll_x, 0, std::max(c.width, geometry_.view_width), 48,
                          geometry_.view_width * 0.9, geometry_.view_width);
  vadjustment_->configure(geometry_.scroll_y, 0, std::max(c.height, geometry_.view_height), 48,
                          geometry_.view_height * 0.9, geometry_.view_height);
  updating_adjustments_ = false;
}

void VectorView::request_render() {
  if (!has_drawing()) return;
  // The scale is at least 1. Serial 0 is replaced below, only for jobs actually sent.
  RenderJob job{drawing_, view_render_rect(geometry_, std::max(1, get_scale_factor())), 0};
  // What is on show or already asked for needs no new render.
  if (job.drawing == last_job_.drawing && job.rect == last_job_.rect) return;
  job.serial = ++render_serial_;
  last_job_ = job;
  loop_.request(std::move(job));
}

void VectorView::take_picture() {
  RenderedPicture picture;
  if (!loop_.take_picture(picture)) return;  // withdrawn, or already taken
  // The rectangle and drawing it was rendered for are kept, so snapshot_vfunc can place the
  // picture under a later geometry.
  picture_ = texture_from_surface(std::move(picture.surface));
  picture_rect_ = picture.job.rect;
  picture_drawing_ = picture.job.drawing;
  // Only a picture of the current drawing ends the "rendering" status. A late picture of a
  // previous drawing is shown but does not end it.
  if (picture.job.drawing == drawing_ && status_.rendering) {
    status_.rendering = false;
    status_.status = picture.status;
    update_status();
  }
  queue_draw();
}

void VectorView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
  // With no drawable file, nothing is painted, not even the background.
  if (!has_drawing()) return;
  ViewRect content = view_content_rect(geometry_);
  int width = get_width(), height = get_height();
  {
    // The block ends the cairo context before the texture is appended on top of it.
    auto cr = snapshot->append_cairo(Gdk::Rectangle(0, 0, width, height));
    paint_background(cr->cobj(), background_, content);
  }
  if (!picture_ || !picture_drawing_) return;
  // The picture of the previous zoom, size or version of the file stands in,
  // scaled with the drawing, until the new one lands.
  int scale = std::max(1, get_scale_factor());
  ViewRect r = view_picture_rect(geometry_, picture_rect_, scale);
  // An empty rectangle means the picture covers nothing in sight.
  if (r.width <= 0 || r.height <= 0) return;
  // Fractional rectangles: a picture scaled with the drawing moves smoothly.
  graphene_rect_t clip, place;
  graphene_rect_init(&clip, static_cast<float>(content.x), static_cast<float>(content.y),
                     static_cast<float>(content.width), static_cast<float>(content.height));
  graphene_rect_init(&place, static_cast<float>(r.x), static_cast<float>(r.y),
                     static_cast<float>(r.width), static_cast<float>(r.height));
  gtk_snapshot_push_clip(snapshot->gobj(), &clip);
  gtk_snapshot_append_texture(snapshot->gobj(), picture_->gobj(), &place);
  snapshot->pop();
}

void VectorView::open() {
  Gtk::Window* parent = window();
  // A view outside any window has no parent for the dialog, so it does nothing.
  if (!parent) return;
  file_dialog_.request(*parent, FileRequestUse::Open, drawer_, file_name_, file_name_,
                       [this](const std::vector<std::string>& paths) {
                         // A single file steps through its folder; several step through the chosen
                         // list. An empty list reaches load_list, which ignores it.
                         if (paths.size() == 1) {
                           load(paths[0]);
                         } else {
                           load_list(paths);
                         }
                       });
}

void VectorView::load(const std::string& path) {
  files_ = FileList::of_single(path);
  start_load(path, false);
}

void VectorView::load_list(std::vector<std::string> paths) {
  if (paths.empty()) return;
  // The first path is copied before the vector is moved into the list.
  std::string first = paths.front();
  files_ = FileList(std::move(paths));
  start_load(first, false);
}

void VectorView::reload() {
  // A reload keeps the zoom, scroll and old picture.
  if (drawing_) start_load(drawing_->path, true);
}

void VectorView::go(int direction) {
  if (files_.empty()) return;
  // Bumping the serial drops any load in flight, and a later load or step drops this one.
  std::uint64_t serial = ++load_serial_;
  // Reading the folder and detecting the files passed over may block: off
  // the GUI thread, on a copy of the list.
  tasks_.run([this, serial, direction, files = files_]() mutable -> BackgroundTasks::Result {
    // Files whose detected kind is not drawn are passed over.
    std::optional<std::string> next = files.step(direction, [](const std::string& path) {
      return document_kind_is_drawn(detect_document_kind(path));
    });
    LoadedDrawing drawing;
    if (next) drawing = load_drawing(*next);
    return [this, serial, direction, files = std::move(files), next, drawing]() {
      // A stale step is dropped. Otherwise the stepped copy of the list is kept even when nothing
      // was found, and a status note is shown.
      if (serial != load_serial_) return;
      files_ = files;
      if (!next) {
        update_status(direction > 0 ? "no next drawing" : "no previous drawing");
        return;
      }
      show_drawing(drawing, false);
    };
  });
}

void VectorView::start_load(const std::string& path, bool keep_view) {
  // Each new load supersedes earlier ones, and the status shows it loading until the picture
  // arrives.
  std::uint64_t serial = ++load_serial_;
  status_.rendering = true;
  update_status("loading " + base_name(path));
  tasks_.run([this, serial, path, keep_view]() -> BackgroundTasks::Result {
    LoadedDrawing drawing = load_drawing(path);
    return [this, serial, drawing, keep_view] {
      if (serial == load_serial_) show_drawing(drawing, keep_view);
    };
  });
}

void VectorView::show_drawing(const LoadedDrawing& drawing, bool keep_view) {
  // Held by shared_ptr so that export, copy and print tasks keep the drawing they started with
  // while later loads replace drawing_.
  drawing_ = std::make_shared<const LoadedDrawing>(drawing);
  files_.move_to(drawing.path);
  // A new file resets the fit (keeping the stretch choice), the scroll and the picture. A reload
  // keeps them, so the old picture stands in until the new one is rendered.
  if (!keep_view) {
    geometry_.fit = stretch_ ? ViewFit::Stretch : ViewFit::Best;
    geometry_.scroll_x = geometry_.scroll_y = 0;
    picture_.reset();
  }
  view_set_document(geometry_, drawing.width, drawing.height);
  // For a file that cannot be drawn, the picture is dropped and an empty job stops the loop's
  // work.
  if (!has_drawing()) {
    picture_.reset();
    loop_.request(RenderJob{});  // cancels what was rendering
  }
  // The status is rebuilt from scratch for each shown file.
  status_ = ViewStatusInput{};
  status_.path = drawing.path;
  status_.kind = drawing.kind;
  status_.readable = drawing.readable;
  status_.reason = drawing.reason;
  status_.rendering = has_drawing();
  update_status();
  // Every shown path is watched, including unreadable ones, so a later change to it reloads it.
  watch(drawing.path);
  // Only newly opened drawable files are added to recent files. A failure there is ignored.
  if (has_drawing() && !keep_view) {
    auto recent = Gtk::RecentManager::get_default();
    try {
      recent->add_item(Gio::File::create_for_path(drawing.path)->get_uri());
    } catch (const Glib::Error&) {
    }
  }
  drawing_changed_.emit();
  geometry_changed();
}

void VectorView::watch(const std::string& path) {
  // The old timer and monitor go first, so changes to the previous file no longer reload.
  reload_timer_.disconnect();
  monitor_.reset();
  try {
    monitor_ = Gio::File::create_for_path(path)->monitor_file();
  } catch (const Glib::Error&) {
    // If monitoring fails, the file simply is not reloaded on change.
    return;
  }
  monitor_->signal_changed().connect([this](const Glib::RefPtr<Gio::File>&,
                                            const Glib::RefPtr<Gio::File>&,
                                            Gio::FileMonitor::Event event) {
    using Event = Gio::FileMonitor::Event;
    if (event != Event::CHANGES_DONE_HINT && event != Event::CREATED && event != Event::CHANGED &&
        event != Event::RENAMED && event != Event::MOVED_IN)
      return;
    // A writer's burst of changes gives one reload once it pauses.
    reload_timer_.disconnect();
    // Each event restarts the 200 ms timer. Returning false makes it fire once.
    reload_timer_ = Glib::signal_timeout().connect(
        [this] {
          reload();
          return false;
        },
        200);
  });
}

void VectorView::zoom_step(bool in) {
  if (!has_drawing()) return;
  // Keys zoom about the view's centre.
  view_zoom_step(geometry_, in, geometry_.view_width / 2, geometry_.view_height / 2);
  stretch_ = false;
  geometry_changed();
}

void VectorView::best_fit() {
  view_best_fit(geometry_);
  stretch_ = false;
  geometry_changed();
}

void VectorView::natural_size() {
  if (!has_drawing()) return;
  view_natural_size(geometry_);
  stretch_ = false;
  geometry_changed();
}

void VectorView::set_stretch(bool stretch) {
  stretch_ = stretch;
  // Leaving stretch returns to best fit, not to the earlier zoom.
  geometry_.fit = stretch ? ViewFit::Stretch : ViewFit::Best;
  geometry_.scroll_x = geometry_.scroll_y = 0;
  geometry_changed();
}

void VectorView::set_background(ViewBackground background) {
  background_ = background;
  queue_draw();
}

void VectorView::scroll_by(double dx, double dy) {
  view_scroll_by(geometry_, dx, dy);
  geometry_changed();
}

void VectorView::save(ExportFormat format) {
  Gtk::Window* parent = window();
  if (!parent || !has_drawing()) return;
  // The proposal never equals the drawing's own file name.
  std::string proposed = save_proposed_name(drawing_->path, format);
  file_dialog_.request(*parent, save_use(format), drawer_, file_name_, proposed,
                       [this, format](const std::vector<std::string>& paths) {
                         if (!paths.empty()) export_to(format, paths.front());
                       });
}

void VectorView::export_to(ExportFormat format, const std::string& output_path) {
  if (!has_drawing()) return;
  // Checked against the path actually chosen, by any name or link to the drawing.
  std::string refusal = save_refusal(output_path, drawing_->path);
  if (!refusal.empty()) {
    show_message("Could not save \"" + output_path + "\"", refusal + ". Nothing was written.");
    return;
  }
  // The drawing as shown: the proportions and size of its picture in the
  // view, within what the formats can hold.
  ViewRect c = view_content_rect(geometry_);
  // Export uses the on-screen content size rounded and clamped to 1..kExportMaxSide. For example,
  // 812.6×400.2 gives 813×400.
  int width = static_cast<int>(std::clamp(std::round(c.width), 1.0, double(kExportMaxSide)));
  int height = static_cast<int>(std::clamp(std::round(c.height), 1.0, double(kExportMaxSide)));
  update_status("saving " + base_name(output_path) + "...");
  tasks_.run(
      [this, drawing = drawing_, format, output_path, width, height]() -> BackgroundTasks::Result {
        RendererData data;
        drawing_to_record(*drawing, data);
        data.width = width;
        data.height = height;
        if (!drawing->parsed) document_prepare(data);
        // A PNG is drawn in bands on every core, as the view's pictures are.
        ThreadBudget threads(thread_budget_cores());
        ExportOptions options;
        options.band_threads = &threads;
        ExportResult result = export_document(data, format, output_path, options);
        return [this, result, output_path] {
          // On failure the saving note is cleared and a message is shown, with a generic reason
          // when the exporter gives none.
          if (!result.written) {
            update_status();
            show_message(
                "Could not save \"" + output_path + "\"",
                (result.message.empty() ? "the file could not be written" : result.message) +
                    ". Nothing was written.");
            return;
          }
          update_status("saved " + output_path);
        };
      },
      true);
}

void VectorView::copy() {
  if (!has_drawing()) return;
  ViewRect c = view_content_rect(geometry_);
  // Only what is visible is copied. Content 2000 wide in an 800-wide view gives an 800-pixel-wide
  // image.
  int width = static_cast<int>(
      std::clamp(std::round(std::min(c.width, geometry_.view_width)), 1.0, double(kExportMaxSide)));
  int height = static_cast<int>(std::clamp(std::round(std::min(c.height, geometry_.view_height)),
                                           1.0, double(kExportMaxSide)));
  // At scale 1, the offsets locate the visible part within the full content. The translate puts
  // that part at the surface's origin while the drawing renders at full content size.
  RenderRect rect = view_render_rect(geometry_, 1);
  update_status("copying...");
  tasks_.run([this, drawing = drawing_, rect, width, height]() -> BackgroundTasks::Result {
    // What the view shows, at one pixel per view pixel.
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    CairoContextPtr cr(cairo_create(surface.get()));
    cairo_translate(cr.get(), -rect.offset_x, -rect.offset_y);
    RendererData data;
    drawing_to_record(*drawing, data);
    data.target = cr.get();
    data.width = rect.content_width;
    data.height = rect.content_height;
    render_document(data);
    cairo_surface_flush(surface.get());
    // Wrapped in a shared_ptr so the returned closure can carry the surface.
    auto shared = std::make_shared<CairoSurfacePtr>(std::move(surface));
    return [this, shared] {
      // The texture takes over the surface, and the clipboard's reference keeps the pixels alive.
      get_clipboard()->set_texture(texture_from_surface(std::move(*shared)));
      update_status("copied to the clipboard");
    };
  });
}

void VectorView::print() {
  Gtk::Window* parent = window();
  if (!parent || !has_drawing()) return;
  // Held in a member so the operation lives while its dialog runs.
  print_ = Gtk::PrintOperation::create();
  print_->set_n_pages(1);
  print_->set_job_name(base_name(drawing_->path));
  print_->set_embed_page_setup(true);
  print_->signal_draw_page().connect([drawing = drawing_](
                                         const Glib::RefPtr<Gtk::PrintContext>& context, int) {
    // As vectors, fitted to the printable area with its proportions.
    double page_w = context->get_width(), page_h = context->get_height();
    // Fits the page keeping proportions, with sizes of at least 1 so a zero-size drawing cannot
    // divide by zero. A 1000×500 drawing on a 500×700 page gives scale 0.5, size 500×250 and a top
    // offset of 225.
    double scale =
        std::min(page_w / std::max(1.0, drawing->width), page_h / std::max(1.0, drawing->height));
    double w = drawing->width * scale, h = drawing->height * scale;
    cairo_t* cr = context->get_cairo_context()->cobj();
    cairo_save(cr);
    cairo_translate(cr, (page_w - w) / 2, (page_h - h) / 2);
    RendererData data;
    drawing_to_record(*drawing, data);
    data.target = cr;
    data.width = static_cast<std::int32_t>(std::max(1.0, std::round(w)));
    data.height = static_cast<std::int32_t>(std::max(1.0, std::round(h)));
    render_document(data);
    cairo_restore(cr);
  });
  try {
    print_->run(Gtk::PrintOperation::Action::PRINT_DIALOG, *parent);
  } catch (const Glib::Error& error) {
    show_message("Could not print", error.what());
  }
}

void VectorView::show_message(const std::string& title, const std::string& text) {
  Gtk::Window* parent = window();
  if (!parent) return;
  // Each message replaces the previous dialog. It is modal and not markup.
  message_ = std::make_unique<Gtk::MessageDialog>(*parent, title, false, Gtk::MessageType::ERROR,
                                                  Gtk::ButtonsType::OK, true);
  message_->set_title("Plotmira");
  message_->set_hide_on_close(true);
  message_->set_secondary_text(text);
  message_->signal_response().connect([this](int) { message_->hide(); });
  message_->show();
}

void VectorView::update_status(const std::string& note) {
  // The note, when given, follows the status after an em dash. An empty note leaves the plain
  // status.
  status_text_ = view_status_text(status_);
  if (!note.empty()) status_text_ += " \u2014 " + note;
  status_changed_.emit(status_text_);
}

// Null when the widget is not inside a window.
Gtk::Window* VectorView::window() { return dynamic_cast<Gtk::Window*>(get_root()); }
