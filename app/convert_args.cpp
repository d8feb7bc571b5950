/*
 * Turns plotmira-convert's argument words into a ConvertOptions or one error text.
 * convert_parse_args first scans for --help and --version, then read_words sorts the words into
 * operands and options, storing each option in a shared ParseState through apply_value or
 * apply_flag. check_size_options then rejects size options that clash, choose_mode picks Kind,
 * Pages, Batch or Single mode from the options seen and the operand count, and a last check
 * refuses -d for formats other than PNG. Each step runs only when the steps before it returned an
 * empty text, so the first problem found is the one reported.
 */
#include "app/convert_args.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "svg/svg_color.h"

namespace {

// Upper bound for -j; parse_int rejects anything larger, so "300" fails.
constexpr unsigned kMaxJobs = 256;
// Beyond this no output side could stay within kExportMaxSide.
constexpr double kMaxDpi = 100000;
// Upper bound for -z, checked by parse_number just as kMaxDpi is for -d.
constexpr double kMaxZoom = 100000;

constexpr std::string_view kUsage =
    "Usage: plotmira-convert [OPTIONS] INPUT OUTPUT\n"
    "       plotmira-convert -f FORMAT [OPTIONS] [-j N] [-q] -o DIR INPUT...\n"
    "       plotmira-convert [OPTIONS] --pages OUTPUT.pdf INPUT...\n"
    "       plotmira-convert --kind INPUT...\n"
    "\n"
    "Converts WMF (placeable), DR2D and SVG drawings to PDF, SVG, EPS or PNG.\n"
    "The kind of an input is recognised from its content, not its name.\n"
    "INPUT '-' reads standard input; OUTPUT '-' writes standard output (then\n"
    "-f is required). Without size options the output has the drawing's own\n"
    "size: points for PDF, SVG and EPS, pixels at 96 per inch for PNG.\n"
    "\n"
    "  -f, --format FORMAT    pdf, svg, eps or png (default: OUTPUT's extension)\n"
    "  -w, --width WIDTH      output width; the height keeps the proportions\n"
    "  -h, --height HEIGHT    output height; with -w the drawing is fitted inside\n"
    "                         both and keeps its proportions\n"
    "      --stretch          with -w and -h: stretch to exactly that size\n"
    "  -z, --zoom FACTOR      the natural size times FACTOR\n"
    "  -d, --dpi DPI          PNG pixels per inch (default 96)\n"
    "  -s WIDTHxHEIGHT        exactly that size, the drawing stretched to it\n"
    "      --keep-aspect      with -s: fit inside it with the drawing's proportions\n"
    "      --trim [MARGIN]    crop the page to the drawn ink, plus MARGIN (in\n"
    "                         output units) on each side\n"
    "  -b, --background COLOR paint COLOR first: an SVG colour keyword or\n"
    "                         #rrggbb (default: transparent)\n"
    "  -o DIR                 batch mode: write DIR/<input base name>.<format>\n"
    "  -j N                   at most N threads (default: one per core): a PNG is\n"
    "                         drawn in bands on them; batch mode converts N at once\n"
    "  -q                     no progress line in batch mode\n"
    "      --pages OUT.pdf    one PDF with a page per INPUT, each of its own size\n"
    "      --kind             print each input's detected kind: value, name, path\n"
    "  -?, --help             show this text\n"
    "      --version          show the version\n"
    "\n"
    "Sizes are 1 to 32767 points (PDF, SVG, EPS) or pixels (PNG).\n"
    "Exit status: 0 written (warnings for incomplete drawings), 1 an input could\n"
    "not be converted, 2 usage error.\n";

// Every option, its long spelling, and whether it takes a value. --trim
// takes one only when it is written --trim=MARGIN or the next word is a number.
struct OptionSpec {
  // apply_value, apply_flag and the conflict checks compare against this short spelling only, so
  // --output-dir and -o are recorded and handled alike.
  std::string_view name;       // the canonical spelling the parser switches on
  std::string_view long_name;  // "" when there is none
  bool takes_value;
};
// --trim is marked as taking no value here; read_words handles it before looking at takes_value.
constexpr OptionSpec kOptions[] = {
    {"-f", "--format", true},     {"-w", "--width", true},      {"-h", "--height", true},
    {"-z", "--zoom", true},       {"-d", "--dpi", true},        {"-s", "--size", true},
    {"-b", "--background", true}, {"-o", "--output-dir", true}, {"-j", "--jobs", true},
    {"--pages", "", true},        {"-q", "--quiet", false},     {"--keep-aspect", "", false},
    {"--stretch", "", false},     {"--kind", "", false},        {"--trim", "", false},
};

// Linear search matching either spelling; the pointer refers into the static table, and nullptr
// makes read_words report the word as unknown.
const OptionSpec* find_option(std::string_view word) {
  for (const OptionSpec& spec : kOptions) {
    if (word == spec.name || (!spec.long_name.empty() && word == spec.long_name)) return &spec;
  }
  return nullptr;
}

// The leading-digit test rejects "-3" and "+3" before from_chars sees them. The whole text must be
// consumed, so "12px" fails, and 0 falls below the range. `value` changes only on success.
bool parse_int(std::string_view text, int limit, int& value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  int parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size() || parsed < 1 || parsed > limit) {
    return false;
  }
  value = parsed;
  return true;
}

// A plain decimal number ("2", "0.5", "1e2"), finite, within [low, high],
// and above zero unless zero_allowed.
bool parse_number(std::string_view text, double high, bool zero_allowed, double& value) {
  // Requiring a digit or '.' first keeps out signs and the "inf" and "nan" spellings that
  // from_chars accepts for doubles.
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) {
    return false;
  }
  double parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // "1e2" parses to 100 and passes; "0" fails for -z and -d but is accepted for --trim, where
  // zero_allowed is true.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed) ||
      parsed > high || parsed < 0 || (parsed == 0 && !zero_allowed)) {
    return false;
  }
  value = parsed;
  return true;
}

// Returns true for an empty text; convert_parse_color checks the digit count first.
bool is_hex_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Passing each char through unsigned char keeps std::tolower from getting a negative value for
// bytes above 127.
std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string max_side_text() { return std::to_string(kExportMaxSide); }

// The words of the line, sorted into options and operands.
struct ParseState {
  ConvertOptions options;
  bool kind = false;
  std::string pages_output;
  std::vector<std::string> operands;
  // Canonical names, with repeats kept; given() only asks whether a name is present.
  std::vector<std::string> seen;  // every option given, for the conflict checks
  bool given(std::string_view name) const {
    return std::find(seen.begin(), seen.end(), name) != seen.end();
  }
};

// Stores one option's value; an error text when the value is bad.
std::string apply_value(ParseState& state, std::string_view name, const std::string& value) {
  // Each branch overwrites what an earlier copy of the same option stored, so the last one on the
  // line wins. Names with no branch fall through to the empty success text.
  ConvertOptions& o = state.options;
  ConvertSizeOptions& size = o.size;
  int number = 0;
  double real = 0;
  if (name == "-f") {
    o.format = export_format_from_name(value);
    if (!o.format) return "unknown format '" + value + "' (pdf, svg, eps or png)";
  } else if (name == "-w" || name == "-h") {
    // -w and -h share this branch; the error text and the field written are picked from the name.
    if (!parse_int(value, kExportMaxSide, number)) {
      return "bad " + std::string(name == "-w" ? "width" : "height") + " '" + value + "' for " +
             std::string(name) + " (a whole number, 1 to " + max_side_text() + ")";
    }
    (name == "-w" ? size.width : size.height) = number;
  } else if (name == "-z") {
    if (!parse_number(value, kMaxZoom, false, real)) {
      return "bad zoom '" + value + "' for -z (a number above 0)";
    }
    size.zoom = real;
  } else if (name == "-d") {
    if (!parse_number(value, kMaxDpi, false, real)) {
      return "bad resolution '" + value + "' for -d (pixels per inch, above 0)";
    }
    size.dpi = real;
  } else if (name == "-s") {
    // Parsed into locals so a failed -s leaves any earlier size untouched.
    int w = 0, h = 0;
    if (!convert_parse_size(value, w, h)) {
      return "bad size '" + value + "' for -s (WIDTHxHEIGHT, each 1 to " + max_side_text() + ")";
    }
    size.exact_width = w;
    size.exact_height = h;
  } else if (name == "-b") {
    ExportColor color;
    if (!convert_parse_color(value, color)) {
      return "bad colour '" + value + "' for -b (an SVG colour keyword or #rrggbb)";
    }
    o.background = color;
  } else if (name == "-o") {
    if (value.empty()) return "option -o needs a directory";
    o.output_dir = value;
  } else if (name == "-j") {
    if (!parse_int(value, kMaxJobs, number)) {
      return "bad job count '" + value + "' for -j (1 to " + std::to_string(kMaxJobs) + ")";
    }
    o.jobs = static_cast<unsigned>(number);
  } else if (name == "--pages") {
    if (value.empty()) return "option --pages needs an output file";
    state.pages_output = value;
  } else if (name == "--trim") {
    // Unlike -z and -d, a margin of 0 is allowed here.
    if (!parse_number(value, kExportMaxSide, true, real)) {
      return "bad margin '" + value + "' for --trim (a number, 0 to " + max_side_text() + ")";
    }
    size.trim = real;
  }
  return "";
}

void apply_flag(ParseState& state, std::string_view name) {
  ConvertOptions& o = state.options;
  if (name == "-q") o.quiet = true;
  if (name == "--keep-aspect") o.size.keep_aspect = true;
  if (name == "--stretch") o.size.stretch = true;
  if (name == "--kind") state.kind = true;
  // A bare --trim means a margin of 0: the page is exactly the ink box.
  if (name == "--trim") o.size.trim = 0;
}

// Splits the line into options (applied to state) and operands.
std::string read_words(const std::vector<std::string>& args, ParseState& state) {
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is an operand meaning standard input, and after "--" every word is an operand,
    // even one starting with '-'.
    if (options_ended || arg == "-" || !arg.starts_with('-')) {
      state.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // --name=value for long options.
    std::string word = arg;
    std::optional<std::string> attached;
    // Only words beginning with "--" are split at '='; "-f=png" is looked up whole and reported as
    // unknown.
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      word = arg.substr(0, eq);
      attached = arg.substr(eq + 1);
    }
    const OptionSpec* spec = find_option(word);
    if (spec == nullptr) return "unknown option " + arg;
    // Recorded before the value is checked; on a bad value the parse stops with an error anyway.
    state.seen.emplace_back(spec->name);
    if (spec->name == "--trim") {
      double ignored = 0;
      // The margin is optional: the next word is it only when it is a number.
      if (!attached && i + 1 < args.size() &&
          parse_number(args[i + 1], kExportMaxSide, true, ignored)) {
        attached = args[++i];
      }
      if (!attached) {
        apply_flag(state, spec->name);
        continue;
      }
    } else if (!spec->takes_value) {
      // "--quiet=yes" is refused rather than ignored.
      if (attached) return "option " + word + " takes no value";
      apply_flag(state, spec->name);
      continue;
    }
    if (!attached) {
      if (i + 1 >= args.size()) {
        // The extra hint is there because -h here means height, not help.
        if (spec->name == "-h") {
          return "option -h needs a value (-h is the height; --help or -? shows help)";
        }
        return "option " + arg + " needs a value";
      }
      // The next word is taken whatever it looks like, so "-o -x" sets the directory to "-x".
      attached = args[++i];
    }
    if (std::string error = apply_value(state, spec->name, *attached); !error.empty()) return error;
  }
  return "";
}

// Size options that cannot go together, or that mean nothing alone.
std::string check_size_options(const ParseState& state) {
  const ConvertSizeOptions& size = state.options.size;
  const bool exact = size.exact_width.has_value();
  // -s always sets exact_width and exact_height together, so one of them is enough to test.
  if (exact && (size.width || size.height || size.zoom)) {
    return "-s gives the exact size: it cannot be combined with -w, -h or -z";
  }
  if (exact && size.dpi) return "-s gives the exact size in pixels: -d has nothing to change there";
  if (size.zoom && (size.width || size.height)) {
    return "-z scales the natural size: it cannot be combined with -w or -h";
  }
  if (size.stretch && !(size.width && size.height)) return "--stretch needs both -w and -h";
  if (size.stretch && size.keep_aspect) return "--stretch and --keep-aspect contradict each other";
  return "";
}

std::string choose_mode(ParseState& state) {
  ConvertOptions& o = state.options;
  // given() checks canonical names, so --output-dir counts as -o here.
  const bool pages = state.given("--pages");
  const bool batch = state.given("-o");
  if (state.kind) {
    // Only -q may stand beside --kind (it has no effect there).
    for (const std::string& name : state.seen) {
      // Any other option, valid or not, makes --kind an error; repeating --kind is fine.
      if (name != "--kind" && name != "-q") return "--kind takes no other options";
    }
    if (state.operands.empty()) return "--kind needs at least one INPUT";
    o.mode = ConvertMode::Kind;
    o.inputs = state.operands;
    return "";
  }
  if (pages && batch) return "--pages writes one file: it cannot be combined with -o";
  if (pages) {
    if (o.format && *o.format != ExportFormat::Pdf) return "--pages writes PDF only";
    if (state.operands.empty()) return "--pages needs at least one INPUT";
    // Each "-" would read standard input, which can be consumed only once.
    if (std::count(state.operands.begin(), state.operands.end(), "-") > 1) {
      return "standard input '-' can be read only once";
    }
    o.mode = ConvertMode::Pages;
    // Forced so that a run without -f still has a format.
    o.format = ExportFormat::Pdf;
    o.output = state.pages_output;
    o.inputs = state.operands;
    return "";
  }
  if (batch) {
    if (!o.format) return "batch mode (-o DIR) needs -f FORMAT";
    if (state.operands.empty()) return "batch mode needs at least one INPUT";
    if (std::find(state.operands.begin(), state.operands.end(), "-") != state.operands.end()) {
      return "standard input '-' cannot be used in batch mode (outputs are named after their "
             "inputs)";
    }
    o.mode = ConvertMode::Batch;
    o.inputs = state.operands;
    return "";
  }
  // Single mode needs exactly two operands, taken in the order INPUT, OUTPUT.
  if (state.operands.size() != 2) return "expected INPUT and OUTPUT";
  o.mode = ConvertMode::Single;
  o.inputs = {state.operands[0]};
  o.output = state.operands[1];
  if (!o.format) {
    if (o.output == "-") return "writing to standard output needs -f FORMAT";
    // extension() keeps the leading dot, so "out.PNG" gives ".PNG", then "PNG" after the erase,
    // and "png" after lowercasing. With no extension an empty name is passed on.
    std::string extension = std::filesystem::path(o.output).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    o.format = export_format_from_name(lowercase(extension));
    if (!o.format) return "cannot tell the format from '" + o.output + "'; use -f pdf|svg|eps|png";
  }
  return "";
}

}  // namespace

bool convert_parse_size(std::string_view text, int& width, int& height) {
  // The first 'x' or 'X' splits the text: "800x600" gives 800 and 600, and "800x" fails because
  // parse_int rejects the empty height.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  if (!parse_int(text.substr(0, x), kExportMaxSide, w) ||
      !parse_int(text.substr(x + 1), kExportMaxSide, h)) {
    return false;
  }
  width = w;
  height = h;
  return true;
}

bool convert_parse_color(std::string_view text, ExportColor& color) {
  std::uint32_t rgb = 0;
  if (text.starts_with('#')) {
    const std::string_view digits = text.substr(1);
    // Both the three- and six-digit forms are passed to SvgColor's parser with the '#' still in
    // place.
    if ((digits.size() != 6 && digits.size() != 3) || !is_hex_digits(digits)) return false;
    SvgColor parsed;
    if (parsed.parse(text) != SvgStatus::Ok) return false;
    rgb = parsed.rgb;
  } else if (!svg_color_keyword(text, &rgb)) {
    return false;
  }
  // rgb packs 0xRRGGBB; 0xFF8000 becomes red 1.0, green 128/255 (about 0.502), blue 0 and alpha 1.
  color = ExportColor{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                      (rgb & 0xFF) / 255.0, 1.0};
  return true;
}

std::string_view convert_usage() { return kUsage; }

ConvertArgs convert_parse_args(const std::vector<std::string>& args) {
  ConvertArgs parsed;
  // --help and --version win over everything else on the line.
  for (const std::string& arg : args) {
    // Words after "--" are operands, so a file named "--help" can still be converted.
    if (arg == "--") break;
    if (arg == "--help" || arg == "-?") {
      parsed.options.mode = ConvertMode::Help;
      parsed.ok = true;
      return parsed;
    }
    if (arg == "--version") {
      parsed.options.mode = ConvertMode::Version;
      parsed.ok = true;
      return parsed;
    }
  }

  ParseState state;
  std::string error = read_words(args, state);
  if (error.empty()) error = check_size_options(state);
  if (error.empty()) error = choose_mode(state);
  // Placed after choose_mode because the format may only be known from OUTPUT's extension.
  if (error.empty() && state.options.size.dpi && state.options.format &&
      *state.options.format != ExportFormat::Png) {
    error = "-d sets the pixels per inch of PNG output; PDF, SVG and EPS sizes are in points";
  }
  if (!error.empty()) {
    parsed.error = std::move(error);
    return parsed;
  }
  // Options are moved out only on success; on error the caller gets default options with the error
  // text.
  parsed.options = std::move(state.options);
  parsed.ok = true;
  return parsed;
}
