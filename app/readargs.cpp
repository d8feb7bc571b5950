/*
 * Turns the shell words into the template's one path, or into a list of paths for the viewer.
 * readargs_vector_file walks the words: a keyword word takes its value after '=' or from the next
 * word, and every value goes through the take lambda, which keeps at most one.
 * readargs_viewer_files tries that first, and reads every word as a plain value only when it
 * reported TooManyArguments. Quoted words are read by read_value and unquote in both.
 */
#include "app/readargs.h"

#include <cctype>
#include <optional>

namespace {

constexpr std::string_view kKeyword = "VectorFile";

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Reads text that starts just after an opening quote. On success the quoted
// string must end the word.
ReadArgsStatus unquote(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      // A closing quote must be the word's last character: `"a"` gives Ok with a, while `"a"b`
      // gives TextAfterQuote.
      return i + 1 == text.size() ? ReadArgsStatus::Ok : ReadArgsStatus::TextAfterQuote;
    }
    // A star in last place has nothing to escape, so it is added as itself and the loop ends
    // without a closing quote.
    if (c == '*' && i + 1 < text.size()) {
      char next = text[++i];
      if (next == 'N' || next == 'n') {
        out += '\n';
      } else if (next == 'E' || next == 'e') {
        out += '\x1b';
      } else {
        out += next;  // *" and ** and anything else stand for the character itself
      }
      continue;
    }
    out += c;
  }
  return ReadArgsStatus::UnterminatedQuote;
}

// One value word: quoted or taken as it stands.
ReadArgsStatus read_value(std::string_view word, std::string& out) {
  if (!word.empty() && word.front() == '"') return unquote(word.substr(1), out);
  out.assign(word);
  return ReadArgsStatus::Ok;
}

// "VectorFile", or "VectorFile=..." (any case), outside quotes.
bool is_keyword(std::string_view word) {
  if (!word.empty() && word.front() == '"') return false;
  // With no '=' the substr takes the whole word; "VectorFile=x" compares only the part before '='.
  return equals_ignoring_case(word.substr(0, word.find('=')), kKeyword);
}

}  // namespace

VectorFileArgs readargs_vector_file(const std::vector<std::string>& words) {
  VectorFileArgs result;
  std::optional<std::string> value;
  auto take = [&](std::string_view word) -> ReadArgsStatus {
    // A second value, in either form, stops the scan with TooManyArguments, which
    // readargs_viewer_files reads as the sign of a list.
    if (value) return ReadArgsStatus::TooManyArguments;
    std::string text;
    ReadArgsStatus status = read_value(word, text);
    if (status != ReadArgsStatus::Ok) return status;
    value = std::move(text);
    return ReadArgsStatus::Ok;
  };

  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view word = words[i];
    ReadArgsStatus status = ReadArgsStatus::Ok;
    std::size_t equals = word.find('=');
    if (is_keyword(word)) {
      // "VectorFile=" with nothing after the '=' takes the next word, as a bare "VectorFile" does.
      if (equals != std::string_view::npos && equals + 1 < word.size()) {
        status = take(word.substr(equals + 1));
      } else if (i + 1 < words.size()) {
        status = take(words[++i]);
      } else {
        status = ReadArgsStatus::KeywordNeedsArgument;
      }
    } else {
      status = take(word);
    }
    if (status != ReadArgsStatus::Ok) {
      result.status = status;
      return result;
    }
  }
  // A quoted empty value such as `""` counts as no path at all.
  if (!value || value->empty()) {
    result.status = ReadArgsStatus::RequiredArgumentMissing;
    return result;
  }
  result.status = ReadArgsStatus::Ok;
  result.vector_file = std::move(*value);
  return result;
}

ViewerFilesArgs readargs_viewer_files(const std::vector<std::string>& words) {
  ViewerFilesArgs result;
  VectorFileArgs one = readargs_vector_file(words);
  result.status = one.status;
  if (one.status == ReadArgsStatus::Ok) {
    result.files.push_back(std::move(one.vector_file));
    return result;
  }
  // Every other failure is final; only too many values can be a list.
  if (one.status != ReadArgsStatus::TooManyArguments) return result;
  // More than the template's one path: a list, unless a word is the
  // keyword or an option, which a list of files cannot hold.
  std::vector<std::string> files;
  for (const std::string& word : words) {
    bool quoted = !word.empty() && word.front() == '"';
    // Returning here keeps TooManyArguments as the status.
    if (!quoted && (word.empty() || word.front() == '-' || is_keyword(word))) return result;
    std::string value;
    ReadArgsStatus status = read_value(word, value);
    if (status != ReadArgsStatus::Ok) {
      result.status = status;
      return result;
    }
    // An empty quoted name also ends with TooManyArguments, as an empty word does.
    if (value.empty()) return result;
    files.push_back(std::move(value));
  }
  result.status = ReadArgsStatus::Ok;
  result.files = std::move(files);
  return result;
}
