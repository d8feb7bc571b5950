// Writes the crafted metafiles of bench/wmf-hostile.sh, made by the tests'
// writer: a pattern brush from a 2048 x 2048 run-length bitmap with 200
// fills, a 2048 x 2048 monochrome pattern filled 200 times in 200 text
// colours, 200 STRETCHDIB records of one 46-byte bitmap, dotted lines
// through a 1 x 1 window, dotted ellipses reaching far beyond the page, and a
// 16,000-rectangle region framed 100 times.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/wmf/wmf_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wmf_hostile_files DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
      {"pattern-fills.wmf", wmf_hostile_pattern_fills(2048, 200)},
      {"recoloured-pattern.wmf", wmf_hostile_recoloured_pattern(2048, 200, 200)},
      {"stretchdibs.wmf", wmf_hostile_stretchdibs(2048, 200)},
      {"dotted-line.wmf", wmf_hostile_dotted_lines(1)},
      {"dotted-lines.wmf", wmf_hostile_dotted_lines(1000)},
      {"dotted-ellipses.wmf", wmf_hostile_dotted_ellipses(20000, 3000, 20)},
      {"frames.wmf", wmf_hostile_frames(16000, 100)},
  };
  for (const auto& [name, bytes] : files) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name);
      return 1;
    }
    std::printf("%s/%s: %zu bytes\n", dir.c_str(), name, bytes.size());
  }
  return 0;
}
