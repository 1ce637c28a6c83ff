// One command-line style for every tool, in the project's own words.
//
//   --name VALUE, --name=VALUE   an option's value; -C VALUE or -CVALUE for a
//                                short name
//   --                           the end of the options: what follows is an
//                                argument, even when it starts with -
//   -                            an argument or value of its own (standard
//                                output, where a tool says so)
//
// The rules a user can rely on in every tool:
// - An option is never the value of the one before it: a separate value that
//   starts with -- is refused, with the hint to write --name=--value when
//   that is meant.
// - A whole number is plain decimal digits (no sign, space, 0x or exponent);
//   seconds may be a fraction (tools/common/wholenumber.h).
// - An option that takes a value is given once; a flag may be repeated.
// - --help and --version answer on standard output with status 0, before
//   anything else is looked at; every usage error is one line on standard
//   error, "TOOL: what was wrong (see TOOL --help)", with the tool's usage
//   status.
// - --help is wrapped at 80 columns and gives each option's default.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoomqt {

// What a parse leaves for the tool: the status to end with at once (help or
// version printed, or a usage error), with the text for each stream.
struct commandoutcome {
  std::optional<int> status;  // none: go on with the options as set
  std::string out;            // for standard output: the help or the version
  std::string err;            // for standard error: the one line of a usage error
};

class commandline {
 public:
  // A value's check: nothing when it is taken, else the reason, said after
  // the option's name ("--scale: REASON").
  using taker = std::function<std::optional<std::string>(const std::string& value)>;

  // tool is the program's name; arguments the usage line's tail after
  // "[OPTIONS]" ("[DIR]", "N"); description the text under the usage line.
  commandline(std::string tool, std::string arguments, std::string description);

  // Text after the options in --help (exit statuses, notes).
  void footer(std::string text);

  // names: "--long" or "-s,--long". A flag takes no value.
  void flag(const std::string& names, bool& value, const std::string& help);
  // An option with a value, handed to take; valuename is its name in the help
  // ("DIR"), shown the default (empty: none said).
  void option(const std::string& names, const std::string& valuename, const std::string& help, taker take,
              const std::string& shown = "");
  // The same into a string: a name of a file or directory, never empty.
  void name(const std::string& names, const std::string& valuename, const std::string& help, std::string& value,
            const std::string& shown = "");
  void name(const std::string& names, const std::string& valuename, const std::string& help,
            std::optional<std::string>& value, const std::string& shown = "");
  // A whole number from lowest to highest.
  void wholenumber(const std::string& names, const std::string& valuename, const std::string& help, int& value,
                   int lowest, int highest);
  // The arguments after the options, in order; optional ones last.
  void positional(const std::string& valuename, const std::string& help, taker take, bool required,
                  const std::string& shown = "");
  // The same into a string: a name of a file or directory, never empty.
  void positionalname(const std::string& valuename, const std::string& help, std::string& value, bool required,
                      const std::string& shown = "");

  // Refused together: "--a and --b cannot go together". Checked in the
  // order declared, after every value is taken.
  void excludes(const std::string& a, const std::string& b);
  // a only with one of others: "--a needs --b" ("--a needs --b or --c").
  void needs(const std::string& a, const std::vector<std::string>& others);
  // A rule of the tool's own, run after the pairs: nothing, or the reason.
  void rule(std::function<std::optional<std::string>()> check);

  // Whether the option (by any of its names) or positional was given.
  bool given(const std::string& name) const;

  // Reads the arguments after the program's name.
  commandoutcome parse(const std::vector<std::string>& args, int usagestatus);
  // The same from main's argv, printed: help and version to out, a usage
  // error to err. Answers the status to end with, or nothing.
  std::optional<int> parse(int argc, const char* const* argv, std::FILE* out, std::FILE* err, int usagestatus);

  std::string help() const;
  const std::string& name() const { return tool; }
  // The one line of a usage error, newline included.
  std::string refusal(const std::string& why) const;

 private:
  struct entry {
    std::string shortname, longname, valuename, help, shown;
    bool isflag = false, required = false;
    bool* flagvalue = nullptr;
    taker take;
    int count = 0;
    std::string label() const;  // as the help and messages call it
  };
  entry* find(const std::string& name);
  const entry* find(const std::string& name) const;
  std::optional<std::string> take(entry& e, const std::string& value);
  std::optional<std::string> readall(const std::vector<std::string>& args);

  std::string tool, arguments, description, footertext;
  std::vector<entry> options, positionals;
  std::vector<std::pair<std::string, std::string>> exclusions;
  std::vector<std::pair<std::string, std::vector<std::string>>> needed;
  std::vector<std::function<std::optional<std::string>()>> rules;
  std::size_t positionalsgiven = 0;
};

// For a program that takes no arguments (zoomqt, zoomqt-reference): -h,
// --help or --version anywhere answers on standard output and ends with 0
// (or 255 when standard output cannot take it); every other argument is
// ignored, as the system reads no command line. Answers nothing to go on.
std::optional<int> answerhelporversion(const commandline& line, int argc, const char* const* argv);

// A whole number in plain decimal digits: no sign, space, 0x or exponent,
// at most nine digits.
std::optional<int> plainwholenumber(std::string_view text);

// Takes text into value when it is a plain whole number from lowest to
// highest; otherwise the reason, "'TEXT' is not a whole number from A to B".
std::optional<std::string> wholenumberinto(const std::string& text, int& value, int lowest, int highest);

// Text wrapped at width columns, every line after the first indented by
// indent spaces; newlines in text are kept.
std::string wraptext(const std::string& text, std::size_t width, std::size_t indent);

}  // namespace zoomqt
