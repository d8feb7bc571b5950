/*
 * Links the renderer to WMF playback: a document is played from bytes already in `data`, or from a
 * file read into a buffer, and its size comes from the placeable header.
 */
#include "wmf/wmf_render.h"

#include <cmath>
#include <vector>

#include "wmf/wmf_image.h"
#include "wmf/wmf_play.h"
#include "wmf/wmf_read.h"

namespace {

RenderStatus status_of(WmfReadStatus status) {
  switch (status) {
    case WmfReadStatus::Ok: return RenderStatus::Ok;
    case WmfReadStatus::NoMemory: return RenderStatus::NoMemory;
    case WmfReadStatus::CannotOpen:
    case WmfReadStatus::ReadFailed: break;
  }
  return RenderStatus::Unreadable;
}

}  // namespace

RenderStatus render_wmf_file(const std::string& path, RendererData& data) {
  // Loaded bytes take precedence over `path` and are played as they are; only a file read here is
  // byte-order converted first.
  if (data.bytes) return wmf_play(*data.bytes, data);
  std::vector<std::uint8_t> buffer;
  WmfReadStatus read = wmf_read_file(path, buffer);
  if (read != WmfReadStatus::Ok) return status_of(read);
  wmf_convert_byte_order(buffer);
  return wmf_play(buffer, data);
}

RenderStatus wmf_prepare(RendererData& data) {
  // The image cache exists only for documents held in `data.bytes`.
  data.wmf.document_images = data.bytes ? wmf_image_cache_create(data.wmf) : nullptr;
  return RenderStatus::Ok;
}

RenderStatus wmf_document_size(WmfBytes buffer, double& width, double& height) {
  width = height = 0;
  WmfPlaceableHeader placeable;
  WmfHeader header;
  // Only a document with the placeable key has a size.
  if (wmf_read_headers(buffer, placeable, header) == 0 || placeable.key != kWmfPlaceableKey) {
    return RenderStatus::Malformed;
  }
  // The differences are taken in 32 bits, so right 32767 and left -32768 give 65535.
  width = std::abs(std::int32_t{placeable.right} - placeable.left);
  height = std::abs(std::int32_t{placeable.bottom} - placeable.top);
  if (width == 0 || height == 0) return RenderStatus::Malformed;
  return RenderStatus::Ok;
}

RenderStatus wmf_document_size(const std::string& path, double& width, double& height) {
  width = height = 0;
  std::vector<std::uint8_t> buffer;
  WmfReadStatus read = wmf_read_file(path, buffer);
  if (read != WmfReadStatus::Ok) return status_of(read);
  return wmf_document_size(WmfBytes(buffer), width, height);
}
