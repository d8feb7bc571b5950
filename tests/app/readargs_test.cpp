/*
 * Checks the argument parser against word lists that are already split. readargs_vector_file
 * accepts one file as a bare word, as VectorFile=value, or as the keyword followed by a word, and
 * reports a status for every other shape. Each row of the table becomes its own named test.
 * readargs_viewer_files accepts those same one-file forms or several plain names as a list, and
 * treats the keyword, an option or an empty word among several words as TooManyArguments.
 */
#include "app/readargs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One table row: label names the generated test, words are the arguments, and status is the
// expected result.
struct ReadArgsCase {
  const char* label;
  std::vector<std::string> words;
  ReadArgsStatus status;
  std::string vector_file;  // expected when status is Ok
};

class ReadArgsTest : public ::testing::TestWithParam<ReadArgsCase> {};

TEST_P(ReadArgsTest, ParsesTheTemplate) {
  const ReadArgsCase& c = GetParam();
  VectorFileArgs args = readargs_vector_file(c.words);
  EXPECT_EQ(args.status, c.status) << readargs_status_name(args.status);
  // On any status other than Ok the parser must leave vector_file empty, so a caller never sees a
  // partly parsed path.
  if (c.status == ReadArgsStatus::Ok) {
    EXPECT_EQ(args.vector_file, c.vector_file);
  } else {
    EXPECT_TRUE(args.vector_file.empty());
  }
}

// The rows show that the keyword matches in any case, that only the first '=' splits, and that
// another name with '=' is a path. Quoting turns the keyword into a path, and '*' escapes only
// inside quotes. For example, "say *"hi*" ** *n" yields say "hi" * and a newline.
const ReadArgsCase kCases[] = {
    {"Positional", {"drawing.wmf"}, ReadArgsStatus::Ok, "drawing.wmf"},
    {"PositionalWithSpaces", {"/tmp/my drawing.wmf"}, ReadArgsStatus::Ok, "/tmp/my drawing.wmf"},
    {"KeywordEquals", {"VectorFile=a.svg"}, ReadArgsStatus::Ok, "a.svg"},
    {"KeywordAnyCase", {"vectorFILE=a.svg"}, ReadArgsStatus::Ok, "a.svg"},
    {"KeywordThenWord", {"VECTORFILE", "b.dr2d"}, ReadArgsStatus::Ok, "b.dr2d"},
    {"KeywordEqualsThenWord", {"VectorFile=", "b.dr2d"}, ReadArgsStatus::Ok, "b.dr2d"},
    {"ValueKeepsLaterEquals", {"VectorFile=x=y.wmf"}, ReadArgsStatus::Ok, "x=y.wmf"},
    {"OtherNameWithEqualsIsAPath", {"colour=red.wmf"}, ReadArgsStatus::Ok, "colour=red.wmf"},
    {"QuotedPath", {"\"my file.wmf\""}, ReadArgsStatus::Ok, "my file.wmf"},
    {"QuotedKeywordIsAPath", {"\"VectorFile\""}, ReadArgsStatus::Ok, "VectorFile"},
    {"QuotedValueAfterEquals", {"VectorFile=\"a b.svg\""}, ReadArgsStatus::Ok, "a b.svg"},
    {"StarEscapes", {"\"say *\"hi*\" ** *n\""}, ReadArgsStatus::Ok, "say \"hi\" * \n"},
    {"StarOutsideQuotesIsPlain", {"a*b.wmf"}, ReadArgsStatus::Ok, "a*b.wmf"},
    {"LongPath",
     {std::string(600, 'p') + ".wmf"},
     ReadArgsStatus::Ok,
     std::string(600, 'p') + ".wmf"},
    {"Nothing", {}, ReadArgsStatus::RequiredArgumentMissing, ""},
    {"EmptyWord", {""}, ReadArgsStatus::RequiredArgumentMissing, ""},
    {"EmptyQuoted", {"\"\""}, ReadArgsStatus::RequiredArgumentMissing, ""},
    {"KeywordAlone", {"VectorFile"}, ReadArgsStatus::KeywordNeedsArgument, ""},
    {"KeywordEqualsAlone", {"VectorFile="}, ReadArgsStatus::KeywordNeedsArgument, ""},
    {"TwoPaths", {"a.wmf", "b.wmf"}, ReadArgsStatus::TooManyArguments, ""},
    {"KeywordAndPath", {"VectorFile=a.wmf", "b.wmf"}, ReadArgsStatus::TooManyArguments, ""},
    {"UnterminatedQuote", {"\"a.wmf"}, ReadArgsStatus::UnterminatedQuote, ""},
    {"EscapedClosingQuote", {"\"a.wmf*\""}, ReadArgsStatus::UnterminatedQuote, ""},
    {"TextAfterQuote", {"\"a\"b.wmf"}, ReadArgsStatus::TextAfterQuote, ""},
};

// The label becomes the test name, so each label must be unique and made of letters, digits and
// underscores, which gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, ReadArgsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The viewer's line: the template's one file in every form, or several
// plain file names as a list; the keyword or an option among several words
// is the template's error, never a file of the list.
TEST(ReadArgsViewerFiles, OneFileByTheTemplateOrSeveralAsAList) {
  // In this local case, files is empty whenever status is not Ok.
  struct Case {
    std::vector<std::string> words;
    ReadArgsStatus status;
    std::vector<std::string> files;
  };
  // Even a single extra empty word after a file counts as too many arguments, and an unterminated
  // quote anywhere in the list fails the whole list.
  const Case cases[] = {
      {{"a.wmf"}, ReadArgsStatus::Ok, {"a.wmf"}},
      {{"vectorfile", "a.wmf"}, ReadArgsStatus::Ok, {"a.wmf"}},
      {{"VectorFile=a.wmf"}, ReadArgsStatus::Ok, {"a.wmf"}},
      {{"a.wmf", "b.dr2d", "c.svg"}, ReadArgsStatus::Ok, {"a.wmf", "b.dr2d", "c.svg"}},
      {{"\"my a.wmf\"", "b.wmf"}, ReadArgsStatus::Ok, {"my a.wmf", "b.wmf"}},
      {{"colour=red.wmf", "b.wmf"}, ReadArgsStatus::Ok, {"colour=red.wmf", "b.wmf"}},
      {{"\"VectorFile\"", "b.wmf"}, ReadArgsStatus::Ok, {"VectorFile", "b.wmf"}},
      {{"VectorFile=a.wmf", "b.wmf"}, ReadArgsStatus::TooManyArguments, {}},
      {{"a.wmf", "VECTORFILE", "b.wmf"}, ReadArgsStatus::TooManyArguments, {}},
      {{"a.wmf", "-x"}, ReadArgsStatus::TooManyArguments, {}},
      {{"a.wmf", ""}, ReadArgsStatus::TooManyArguments, {}},
      {{"a.wmf", "b.wmf", "\"c"}, ReadArgsStatus::UnterminatedQuote, {}},
      {{"VectorFile"}, ReadArgsStatus::KeywordNeedsArgument, {}},
      {{}, ReadArgsStatus::RequiredArgumentMissing, {}},
  };
  for (const Case& c : cases) {
    // The trace prints the word list, so a failing row can be identified inside this single loop.
    SCOPED_TRACE(::testing::PrintToString(c.words));
    ViewerFilesArgs args = readargs_viewer_files(c.words);
    EXPECT_EQ(args.status, c.status) << readargs_status_name(args.status);
    EXPECT_EQ(args.files, c.files);
  }
}

}  // namespace
