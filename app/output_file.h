#pragma once
// Writing an output file so that a failure, a signal or another user's
// symbolic link can never cost the user a file:
//
// - A regular file (or a new name) is written into a temporary in the same
//   directory and renamed over the name only when complete. The temporary is
//   an unnamed file (O_TMPFILE) where the file system allows, so that even
//   SIGKILL leaves nothing behind; a named one (".NAME.tmp-PID-N") otherwise,
//   removed on SIGINT, SIGTERM and SIGHUP once
//   output_files_remove_temporaries_on_signals() was called.
// - An existing file the user may not write is refused, as cp refuses it,
//   although the directory would allow a rename over it.
// - A symbolic link is written through with an ordinary open, once the new
//   content is complete: the link stays, and the kernel's rules on following
//   links apply. A link owned by someone else in a shared sticky directory
//   (/tmp) is refused as the kernel's protected-symlinks setting would refuse
//   it, whether that setting is on or not; a dangling link is refused.
// - A pipe or a device is written directly.

#include <cstddef>
#include <functional>
#include <string>

// Receives the output's bytes in order; false when they could not be kept.
using OutputWriter = std::function<bool(const unsigned char* bytes, std::size_t length)>;

// Makes the new content: hands every byte to the writer and returns true
// only when the content is complete.
using OutputProducer = std::function<bool(const OutputWriter& write)>;

struct OutputFileResult {
  bool stored = false;  // produced completely and in place
  // Why the output could not be written, for the user ("cannot write
  // out.png: Permission denied"). Empty when the producer gave up on its own.
  std::string message;
};

// Calls produce once (unless the output is refused first) and puts its
// bytes at path. An existing file is left as it was unless stored is true.
OutputFileResult output_file_write(const std::string& path, const OutputProducer& produce);

// Installs handlers for SIGINT, SIGTERM and SIGHUP (those not ignored) that
// remove the named temporaries of the writes in progress and then end the
// process as the signal would have. For programs that do not handle these
// signals themselves; call once, before any thread starts.
void output_files_remove_temporaries_on_signals();

// Whether output_file_write uses unnamed temporaries (tests switch them off
// to exercise the named ones). On by default; process-wide.
void output_files_use_unnamed_temporaries(bool use);
