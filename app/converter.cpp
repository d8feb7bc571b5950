/*
 * Runs parsed options in the mode they select and turns each mode's result into an exit status.
 * Single conversions report one Outcome, which exit_status maps to 0, 1 or 2. Batch and page modes
 * return their own status. The text modes check afterwards that standard output took everything
 * they printed.
 */
#include "app/converter.h"

#include "app/convert_batch.h"
#include "app/convert_pages.h"
#include "app/document_load.h"

namespace {

constexpr std::string_view kProgram = "plotmira-convert";
constexpr std::string_view kCannotWriteOut = "cannot write to standard output";

int exit_status(Outcome outcome) {
  switch (outcome) {
    case Outcome::Written:
    case Outcome::Warned: return 0;
    case Outcome::Failed: return 1;
    case Outcome::UsageError: return 2;
  }
  // Reached only for a value outside the enum.
  return 1;
}

// Prints one line per input, kind number, kind name and path, even when loading failed, after that
// input's error message.
void run_kind(const ConvertOptions& options, ConvertIo& io) {
  for (const std::string& input : options.inputs) {
    const LoadedDocument document = load_document(input, options.load_limits);
    if (document.status != LoadStatus::Ok) {
      io.err << convert_prefixed("cannot read " + input + ": " + document.reason) << '\n';
    }
    io.out << static_cast<int>(document.kind) << ' ' << document_kind_name(document.kind) << ' '
           << input << '\n';
  }
}

int run_single(const ConvertOptions& options, ConvertIo& io) {
  const std::string& input = options.inputs.front();
  const bool to_stream = options.output == "-";
  // Checked before converting, so that the input is never written over.
  if (!to_stream && input != "-" && convert_same_file(input, options.output)) {
    io.err << convert_prefixed("OUTPUT is the INPUT itself: " + options.output) << '\n'
           << convert_usage();
    return 2;
  }
  const ConversionReport report =
      convert_one(options, *options.format, input, options.output, to_stream ? &io.out : nullptr);
  if (!report.message.empty()) io.err << report.message << '\n';
  return exit_status(report.outcome);
}

// The text modes end here: what they printed must have reached its reader.
int text_written(ConvertIo& io) {
  io.out.flush();
  if (io.out) return 0;
  io.err << convert_prefixed(std::string(kCannotWriteOut)) << '\n';
  return 1;
}

}  // namespace

int convert_run(const ConvertOptions& given, ConvertIo& io) {
  // A copy, so a thread budget can be filled in without changing the caller's options.
  ConvertOptions options = given;
  // Zero jobs means one thread per core. This budget lives only until convert_run returns, and
  // options supplied by the caller keep their own.
  ThreadBudget threads(given.jobs != 0 ? given.jobs : thread_budget_cores());
  if (options.threads == nullptr) options.threads = &threads;
  switch (options.mode) {
    case ConvertMode::Help: io.out << convert_usage(); return text_written(io);
    case ConvertMode::Version:
      io.out << kProgram << ' ' << PLOTMIRA_VERSION << '\n';
      return text_written(io);
    case ConvertMode::Kind: run_kind(options, io); return text_written(io);
    case ConvertMode::Single: return run_single(options, io);
    case ConvertMode::Batch: return convert_batch(options, io);
    case ConvertMode::Pages: return convert_pages(options, io);
  }
  // Reached only for a mode outside the enum; treated as a usage error.
  return 2;
}

int convert_main(const std::vector<std::string>& args, ConvertIo& io) {
  const ConvertArgs parsed = convert_parse_args(args);
  if (!parsed.ok) {
    io.err << convert_prefixed(parsed.error) << '\n' << convert_usage();
    return 2;
  }
  return convert_run(parsed.options, io);
}
