// The tools' shared command-line reader, on a command line of its own:
// what each argument list gives, or the one line that refuses it. (The
// output paths' rule has its own tests, outputpaths_test.cpp.)
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/commandline.h"

namespace zoomqt {
namespace {

// Feeds argument lists to a small made-up tool's command line and checks what is stored, refused
// or printed. The toy line writes what it reads into a parsed object, which therefore has to
// outlive it; a table of cases then compares that object, or the refusal's exact text, with what
// is expected. Help and version are tested apart because they answer even on lines that would
// otherwise be refused. The last tests fix the help text's layout and the word wrapping by itself.
struct parsed {
  bool loud = false, quiet = false;
  std::string out, dir, first;
  // Empty until --log is given, so an option left out can be told from one with a value; out and
  // dir start as empty strings and cannot show that.
  std::optional<std::string> log;
  int count = 3;
};

// A tool with a flag, a short flag, a name, a short option with a value, a
// whole number, one required and one optional argument, and a pair that
// cannot go together.
commandline toyline(parsed& p) {
  commandline line("toy", "FIRST [DIR]", "A toy.");
  line.flag("--loud", p.loud, "say more");
  line.flag("-q,--quiet", p.quiet, "say less");
  line.name("--out", "FILE", "where it goes", p.out);
  line.name("-C,--directory", "DIR", "where it runs", p.dir);
  line.wholenumber("--count", "N", "how many", p.count, 1, 12);
  line.name("--log", "FILE", "where it says so", p.log);
  // Keeps a reference to p, not a copy. Returning nullopt accepts the value.
  line.positional("FIRST", "the first", [&p](const std::string& v) -> std::optional<std::string> {
    p.first = v;
    return std::nullopt;
  }, true);
  // The value is accepted and dropped, so the cases can show that a DIR is taken but not which
  // one. The "." appears in the help as the default.
  line.positional("DIR", "the second", [](const std::string&) -> std::optional<std::string> { return std::nullopt; },
                  false, ".");
  line.excludes("--loud", "--quiet");
  // One of the two is enough: --count 12 passes with --directory alone, and --count 2 with neither
  // is refused.
  line.needs("--count", {"--out", "--directory"});
  return line;
}

// One argument list and what it should give. The fields after refusal default to what a line with
// just "a" leaves, so a case spells out values only up to the last one that differs. The flags
// have no field here: "-q -q a" checks only that repeating a flag is accepted.
struct linecase {
  std::vector<std::string> args;
  std::string refusal;  // the reason in "toy: REASON (see toy --help)"; empty: taken
  std::string first = "a", out = "", dir = "";
  int count = 3;
  std::optional<std::string> log = std::nullopt;
};

TEST(CommandLine, TakesOrRefusesEachArgumentList) {
  // After a valued option, a next argument that is itself a declared option counts as a missing
  // value, so "--out --loud" is refused while "--out=--f" is taken. "-1" is no option of the toy,
  // so it reaches --count and fails the range instead. Refusals name the option as it was typed,
  // -C rather than --directory.
  const linecase cases[] = {
      {{"a"}, ""},
      {{"a", "b"}, ""},
      {{"--out", "f", "a"}, "", "a", "f"},
      {{"--out=f", "a"}, "", "a", "f"},
      {{"--out=--f", "a"}, "", "a", "--f"},
      {{"--out", "-", "a"}, "", "a", "-"},
      {{"-C", "d", "a"}, "", "a", "", "d"},
      {{"-Cd", "a"}, "", "a", "", "d"},
      {{"--directory=d", "--count", "12", "a"}, "", "a", "", "d", 12},
      {{"--", "-a"}, "", "-a"},
      {{"-"}, "", "-"},
      {{"-q", "-q", "a"}, ""},
      {{}, "FIRST missing: the first"},
      {{"a", "b", "c"}, "one DIR at most: 'c' is another"},
      {{"--loud", "--quiet", "a"}, "--loud and --quiet cannot go together"},
      {{"--count", "2", "a"}, "--count needs --out or --directory"},
      {{"--out", "f", "--count", "13", "a"}, "--count: '13' is not a whole number from 1 to 12"},
      {{"--out", "f", "--count", "012345678901", "a"}, "--count: '012345678901' is not a whole number from 1 to 12"},
      {{"--out", "f", "--count", "-1", "a"}, "--count: '-1' is not a whole number from 1 to 12"},
      {{"--out", "--loud", "a"}, "--out: FILE missing before the option --loud (write --out=--loud if that is the FILE meant)"},
      {{"-C", "--out", "a"}, "-C: DIR missing before the option --out (write -C=--out if that is the DIR meant)"},
      {{"--out"}, "--out: needs a value (--out FILE)"},
      {{"--out", "f", "--out", "g", "a"}, "--out: given twice; give it once (--out FILE)"},
      {{"--out=", "a"}, "--out: an empty name; . is the current directory"},
      {{"--loud=yes", "a"}, "--loud takes no value"},
      {{"--lou", "a"}, "unknown option --lou"},
      {{"-z", "a"}, "unknown option -z"},
      {{"--log", "l", "a"}, "", "a", "", "", 3, "l"},
      {{"--log=", "a"}, "--log: an empty name; . is the current directory"},
  };
  for (const linecase& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " '" + a + "'";
    SCOPED_TRACE(shown);
    // A new object and line for each case, so no value or "given twice" state carries over from
    // the one before.
    parsed p;
    commandline line = toyline(p);
    const commandoutcome outcome = line.parse(c.args, 2);
    // Holds for taken and refused lines alike: a refusal's text goes to err.
    EXPECT_EQ(outcome.out, "");
    if (!c.refusal.empty()) {
      EXPECT_EQ(outcome.status, 2);
      EXPECT_EQ(outcome.err, "toy: " + c.refusal + " (see toy --help)\n");
      // What p holds after a refusal is not checked.
      continue;
    }
    EXPECT_FALSE(outcome.status) << outcome.err;
    EXPECT_EQ(p.first, c.first);
    EXPECT_EQ(p.out, c.out);
    EXPECT_EQ(p.dir, c.dir);
    EXPECT_EQ(p.count, c.count);
    EXPECT_EQ(p.log, c.log);
  }
}

// Each list but the plain --help and -h has something else wrong: --out lacks its value, or --lou
// is unknown and there are too many arguments. Help still wins, with status 0 rather than the 2
// passed to parse.
TEST(CommandLine, HelpAndVersionAnswerBeforeAnythingElse) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--out", "--help"}, {"--lou", "--help", "x", "y", "z"}}) {
    parsed p;
    commandline line = toyline(p);
    const commandoutcome outcome = line.parse(args, 2);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(outcome.out.rfind("Usage: toy [OPTIONS] FIRST [DIR]\n\nA toy.\n", 0), 0u) << outcome.out;
  }
  parsed p;
  commandline line = toyline(p);
  const commandoutcome version = line.parse({"x", "--version"}, 2);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("toy ", 0), 0u);
  // After -- nothing is an option, --help neither.
  const commandoutcome after = line.parse({"--", "--help"}, 2);
  EXPECT_FALSE(after.status) << after.err;
  // The same line has already parsed "x" with --version; had that x stayed counted as FIRST,
  // --help would have landed in DIR.
  EXPECT_EQ(p.first, "--help");
}

TEST(CommandLine, HelpListsEveryOptionWithItsDefaultWithin80Columns) {
  parsed p;
  commandline line = toyline(p);
  line.footer("Exit status: 0 always, or not, depending on a great many things that are listed here at length.");
  const std::string help = line.help();
  // Each part has its newlines at both ends, so whole lines must match, with descriptions starting
  // at column 24. An empty default, as for --directory, is not shown. The footer breaks after
  // "listed" at 79 characters, since " here" would make 84.
  for (const char* part : {"\n  FIRST                 the first\n", "\n  DIR                   the second (default: .)\n",
                           "\n  -h, --help            print this text and exit\n",
                           "\n      --count N         how many (default: 3)\n",
                           "\n  -C, --directory DIR   where it runs\n", "\n  -q, --quiet           say less\n",
                           "\nExit status: 0 always, or not, depending on a great many things that are listed\nhere at length.\n"})
    EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
}

// The width is inclusive: "aa bb" fills 5 exactly. The last argument indents continuation lines,
// but a paragraph that starts indented hangs under its own text: "  X=1  " is 7 characters, so "c
// d" follows 7 spaces although 0 was passed. A word longer than the width stays whole on its own
// line.
TEST(WrapText, BreaksBetweenWordsAndHangsIndentedParagraphs) {
  EXPECT_EQ(wraptext("aa bb cc dd", 5, 0), "aa bb\ncc dd");
  EXPECT_EQ(wraptext("aa bb cc dd", 8, 2), "aa bb cc\n  dd");
  EXPECT_EQ(wraptext("one\n\ntwo", 80, 0), "one\n\ntwo");
  EXPECT_EQ(wraptext("  X=1  a b c d", 10, 0), "  X=1  a b\n       c d");
  EXPECT_EQ(wraptext("averyveryverylongword b", 8, 0), "averyveryverylongword\nb");
}

}  // namespace
}  // namespace zoomqt
