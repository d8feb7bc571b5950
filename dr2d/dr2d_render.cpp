/*
 * Reads DR2D documents, from the bytes loaded into the record when there are any or else from the
 * file, and turns the reader's IffStatus into a RenderStatus. A render reuses the model that
 * dr2d_prepare keeps in data.dr2d_drawing when the path matches; otherwise it reads again and
 * frees the model after drawing. The size queries and the failure message read the document again
 * each time, except where a prepared model is used for the size.
 */
#include "dr2d/dr2d_render.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "dr2d/dr2d_draw.h"
#include "dr2d/dr2d_read.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

IffStatus read_file(const std::string& path, std::unique_ptr<Dr2dDrawing>& drawing, bool& opened) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  // opened lets callers tell a file that could not be opened from one that failed to parse.
  opened = file != nullptr;
  if (!file) return IffStatus::ReadError;
  return read_dr2d_stream(file.get(), drawing);
}

// The loaded bytes when there are any, otherwise the file at path.
IffStatus read_document(const std::string& path, const DocumentBytes& bytes,
                        std::unique_ptr<Dr2dDrawing>& drawing, bool& opened) {
  // A null bytes value, as the path-only overloads pass, means reading the file.
  if (!bytes) return read_file(path, drawing, opened);
  opened = true;
  return read_dr2d_memory(bytes->data(), bytes->size(), drawing);
}

RenderStatus render_status_for(IffStatus status, bool opened) {
  // An unopened file or a ReadError counts as Unreadable before anything else; every other failure
  // except NoMemory is Malformed.
  if (!opened || status == IffStatus::ReadError) return RenderStatus::Unreadable;
  if (status == IffStatus::NoMemory) return RenderStatus::NoMemory;
  return status == IffStatus::Ok ? RenderStatus::Ok : RenderStatus::Malformed;
}

}  // namespace

RenderStatus render_dr2d_file_with_status(const std::string& path, RendererData& data,
                                          int& read_status) {
  // The prepared model is used only for the record's own path; any other path is read afresh.
  if (data.dr2d_drawing && path == data.path) {
    read_status = 0;
    return render_dr2d_drawing(*data.dr2d_drawing, data);
  }
  std::unique_ptr<Dr2dDrawing> drawing;
  bool opened = false;
  IffStatus status = read_document(path, data.bytes, drawing, opened);
  read_status = int(status);
  // On a read failure nothing is drawn.
  if (status != IffStatus::Ok) return render_status_for(status, opened);
  RenderStatus drawn = render_dr2d_drawing(*drawing, data);
  free_dr2d_drawing(drawing);
  return drawn;
}

RenderStatus render_dr2d_file(const std::string& path, RendererData& data) {
  int read_status = 0;
  return render_dr2d_file_with_status(path, data, read_status);
}

RenderStatus dr2d_prepare(RendererData& data) {
  // The old model is dropped first, so after a failed read none is left and renders read again.
  data.dr2d_drawing.reset();
  std::unique_ptr<Dr2dDrawing> drawing;
  bool opened = false;
  const IffStatus status = read_document(data.path, data.bytes, drawing, opened);
  data.parsed_status = render_status_for(status, opened);
  if (status == IffStatus::Ok) data.dr2d_drawing = std::move(drawing);
  return data.parsed_status;
}

namespace {

// The header box's extent, whichever way its corners are given.
RenderStatus box_size(const Dr2dDrawing& drawing, double& width, double& height) {
  // fabs gives a positive size for reversed corners: left 2048 and right 0 give a width of 2048.
  width = std::fabs(double(drawing.right) - double(drawing.left));
  height = std::fabs(double(drawing.bottom) - double(drawing.top));
  return RenderStatus::Ok;
}

RenderStatus read_size(const std::string& path, const DocumentBytes& bytes, double& width,
                       double& height) {
  // Both sizes stay 0 when the read fails.
  width = height = 0;
  std::unique_ptr<Dr2dDrawing> drawing;
  bool opened = false;
  IffStatus status = read_document(path, bytes, drawing, opened);
  if (status != IffStatus::Ok) return render_status_for(status, opened);
  return box_size(*drawing, width, height);
}

}  // namespace

RenderStatus dr2d_document_size(const std::string& path, double& width, double& height) {
  return read_size(path, nullptr, width, height);
}

RenderStatus dr2d_document_size(const RendererData& data, double& width, double& height) {
  // Unlike a render, this does not compare data.path with the prepared model.
  if (data.dr2d_drawing) return box_size(*data.dr2d_drawing, width, height);
  return read_size(data.path, data.bytes, width, height);
}

std::string dr2d_read_failure_message(const std::string& path) {
  return dr2d_read_failure_message(path, nullptr);
}

std::string dr2d_read_failure_message(const std::string& path, const DocumentBytes& bytes) {
  std::unique_ptr<Dr2dDrawing> drawing;
  bool opened = false;
  IffStatus status = read_document(path, bytes, drawing, opened);
  // The document is read again only to build the message; an empty string means it reads.
  if (status == IffStatus::Ok) return "";
  if (!opened) return "DR2D reader: cannot open the file";
  return "DR2D reader status " + std::to_string(int(status)) + ": " +
         std::string(dr2d_read_status_name(int(status)));
}
