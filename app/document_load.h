#pragma once
// Loading a document: its bytes read once into memory, its kind recognised
// from them. Every renderer entry and every export then works from these
// bytes, so that standard input, pipes and FIFOs are read exactly once and a
// file that changes afterwards cannot make the drawing disagree with its kind.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/document_kind.h"
#include "app/renderer_data.h"

// No document is read beyond this size (the WMF reader's own limit).
inline constexpr std::size_t kDocumentMaxBytes = std::size_t{256} * 1024 * 1024;

enum class LoadStatus {
  Ok = 0,
  CannotOpen,   // the system refused to open it (reason says why)
  IsDirectory,  // a directory, or another thing without bytes to read
  NoWriter,     // a FIFO that no writer opened in time
  Stalled,      // a FIFO or device whose writer sent nothing for too long
  TooLarge,     // more than kDocumentMaxBytes
  ReadFailed,   // a read error (reason says why)
  NoMemory,     // the bytes could not be held
};

std::string_view load_status_name(LoadStatus status);

// How long a FIFO or device given by name may keep us waiting: for a writer
// to open it, and then between two pieces of data. Standard input is read
// without a limit, as any filter reads it.
struct LoadLimits {
  std::chrono::milliseconds writer_wait{10000};
  std::chrono::milliseconds idle_wait{30000};
  std::size_t max_bytes = kDocumentMaxBytes;
};

struct LoadedDocument {
  LoadStatus status = LoadStatus::CannotOpen;
  std::string reason;  // for the user when status is not Ok: "no writer on the FIFO", ...
  DocumentBytes bytes;
  DocumentKind kind = DocumentKind::Rejected;  // Rejected unless the bytes were read
  std::string base_directory;                  // where references in the document start
};

// `path` "-" reads standard input. Never blocks for ever on a FIFO or device
// given by name: it is opened without waiting and read under `limits`.
LoadedDocument load_document(const std::string& path, const LoadLimits& limits = {});

// The loaded bytes as a record for render_document: path, kind, bytes and
// base directory set; width, height and target left to the caller.
void renderer_data_set_document(RendererData& data, const std::string& path,
                                const LoadedDocument& document);
