// The tools' command-line reader: a short walk over the arguments, each
// option looked up by name, each value handed to the option's own check.
#include "common/commandline.h"

#include <algorithm>
#include <charconv>

#include "common/toolexit.h"

namespace zoomqt {

namespace {

constexpr std::size_t HELPWIDTH = 80;
constexpr std::size_t OPTIONCOLUMN = 24;  // where the options' texts start in --help

// rfind with position 0 can match at the very start and nowhere else, so this tests a prefix
// without searching the rest of the string.
bool startswith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// Nine digits at most keeps the value to 999999999, which fits a 32-bit int, so the conversion
// cannot overflow. Length counts leading zeros too: "007" gives 7, but ten digits are refused even
// when they spell 1.
std::optional<int> plainwholenumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  // The result code needs no look: the text is known to be one to nine digits by now.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

namespace {

// Where a paragraph's continued lines start: under its text when it is an
// indented "  LABEL  text" line, else at the left margin.
std::size_t hangof(const std::string& paragraph) {
  // For "  0  success" the label is found at 2, the gap at 3 and the text at 5, so continued lines
  // start at column 5. Without a double space after the label, they line up under the label
  // itself.
  if (paragraph.empty() || paragraph[0] != ' ') return 0;
  const std::size_t label = paragraph.find_first_not_of(' ');
  if (label == std::string::npos) return 0;
  const std::size_t gap = paragraph.find("  ", label);
  if (gap == std::string::npos) return label;
  const std::size_t text = paragraph.find_first_not_of(' ', gap);
  return text == std::string::npos ? label : text;
}

// Fills lines greedily, word by word, and counts bytes, not displayed characters. Spaces between
// words are kept as written, except where a line is broken and at the paragraph's end, where they
// are dropped.
std::string wrapparagraph(const std::string& paragraph, std::size_t width, std::size_t hang) {
  std::string out, line;
  std::size_t at = 0;
  while (at < paragraph.size()) {
    const std::size_t wordstart = paragraph.find_first_not_of(' ', at);
    if (wordstart == std::string::npos) break;
    std::size_t wordend = paragraph.find(' ', wordstart);
    if (wordend == std::string::npos) wordend = paragraph.size();
    const std::string spaces = paragraph.substr(at, wordstart - at), word = paragraph.substr(wordstart, wordend - wordstart);
    at = wordend;
    // A line no longer than the hang has no text of its own yet, so the word goes on it whatever
    // its length. A word wider than the space is therefore left whole and overruns, rather than
    // leaving an empty line before it.
    if (line.size() > hang && line.size() + spaces.size() + word.size() > width) {
      out += line + "\n";
      line = std::string(hang, ' ') + word;
    } else {
      line += spaces + word;
    }
  }
  return out + line;
}

}  // namespace

std::string wraptext(const std::string& text, std::size_t width, std::size_t indent) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    // With no newline left, find gives npos and min turns that into the end of the text, which
    // ends the loop after this last paragraph.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string paragraph = text.substr(start, end - start);
    // The deeper of the two indents wins, so a labelled line keeps its own hang even when the
    // caller asks for 0.
    out += wrapparagraph(paragraph, width, std::max(indent, hangof(paragraph)));
    if (end >= text.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string commandline::entry::label() const {
  if (!longname.empty()) return longname;
  return shortname.empty() ? valuename : shortname;
}

commandline::commandline(std::string t, std::string a, std::string d)
    : tool(std::move(t)), arguments(std::move(a)), description(std::move(d)) {
  // Help and version are ordinary entries so that help() lists them and find() knows them. They
  // have no flagvalue, because parse answers them itself before readall runs; a form such as
  // "--help=x" does reach readall and is refused as a flag with a value.
  entry help;
  help.shortname = "-h";
  help.longname = "--help";
  help.help = "print this text and exit";
  help.isflag = true;
  options.push_back(help);
  entry version;
  version.longname = "--version";
  version.help = "print the version and exit";
  version.isflag = true;
  options.push_back(version);
}

void commandline::footer(std::string text) { footertext = std::move(text); }

namespace {

// Sorts the names by their dashes, not their order: "-C,--dir" and "--dir,-C" give the same
// result, and a single name fills one of the two and leaves the other empty.
void splitnames(const std::string& names, std::string& shortname, std::string& longname) {
  const auto comma = names.find(',');
  const std::string first = names.substr(0, comma);
  const std::string second = comma == std::string::npos ? "" : names.substr(comma + 1);
  for (const std::string& n : {first, second}) {
    if (startswith(n, "--")) longname = n;
    else if (!n.empty()) shortname = n;
  }
}

}  // namespace

void commandline::flag(const std::string& names, bool& value, const std::string& help) {
  entry e;
  splitnames(names, e.shortname, e.longname);
  e.help = help;
  e.isflag = true;
  // The address is kept and written during parse, so the caller's bool must outlive this object
  // and its copies.
  e.flagvalue = &value;
  options.push_back(e);
}

void commandline::option(const std::string& names, const std::string& valuename, const std::string& help, taker take,
                         const std::string& shown) {
  entry e;
  splitnames(names, e.shortname, e.longname);
  e.valuename = valuename;
  e.help = help;
  e.take = std::move(take);
  e.shown = shown;
  options.push_back(e);
}

namespace {

// The returned check holds a reference to value, which must live as long as the check does. On an
// empty text value keeps what it had.
commandline::taker nameinto(std::string& value) {
  return [&value](const std::string& text) -> std::optional<std::string> {
    if (text.empty()) return std::string("an empty name; . is the current directory");
    value = text;
    return std::nullopt;
  };
}

}  // namespace

void commandline::name(const std::string& names, const std::string& valuename, const std::string& help,
                       std::string& value, const std::string& shown) {
  option(names, valuename, help, nameinto(value), shown);
}

std::optional<std::string> wholenumberinto(const std::string& text, int& value, int lowest, int highest) {
  const auto number = plainwholenumber(text);
  // The range is tested before value is written, so a refused text leaves the default in place.
  // With 1 to 44, "44" is taken, while "45", "-1" and "4x" all get the same message.
  if (!number || *number < lowest || *number > highest)
    return "'" + text + "' is not a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest);
  value = *number;
  return std::nullopt;
}

void commandline::name(const std::string& names, const std::string& valuename, const std::string& help,
                       std::optional<std::string>& value, const std::string& shown) {
  option(
      names, valuename, help,
      [&value](const std::string& text) -> std::optional<std::string> {
        // The name is checked in a local string first, so the optional stays as it was when the
        // name is refused.
        std::string taken;
        if (auto why = nameinto(taken)(text)) return why;
        value = taken;
        return std::nullopt;
      },
      shown);
}

void commandline::wholenumber(const std::string& names, const std::string& valuename, const std::string& help,
                              int& value, int lowest, int highest) {
  option(
      names, valuename, help,
      [&value, lowest, highest](const std::string& text) { return wholenumberinto(text, value, lowest, highest); },
      std::to_string(value));
}

void commandline::positional(const std::string& valuename, const std::string& help, taker take, bool required,
                             const std::string& shown) {
  entry e;
  e.valuename = valuename;
  e.help = help;
  e.take = std::move(take);
  e.required = required;
  e.shown = shown;
  // Declaration order is the order in which readall hands out the arguments, one to each entry.
  positionals.push_back(e);
}

void commandline::positionalname(const std::string& valuename, const std::string& help, std::string& value,
                                 bool required, const std::string& shown) {
  positional(valuename, help, nameinto(value), required, shown);
}

void commandline::excludes(const std::string& a, const std::string& b) { exclusions.emplace_back(a, b); }

void commandline::needs(const std::string& a, const std::vector<std::string>& others) { needed.emplace_back(a, others); }

void commandline::rule(std::function<std::optional<std::string>()> check) { rules.push_back(std::move(check)); }

// Options are searched before positionals, which go by their value name, so given("DIR") works for
// an argument as given("--dir") does for an option. The pointer is into the vectors and does not
// survive a later declaration.
commandline::entry* commandline::find(const std::string& name) {
  for (entry& e : options)
    if (name == e.longname || name == e.shortname) return &e;
  for (entry& e : positionals)
    if (name == e.valuename) return &e;
  return nullptr;
}

const commandline::entry* commandline::find(const std::string& name) const {
  return const_cast<commandline*>(this)->find(name);
}

// An undeclared name counts as not given. A misspelled name in excludes therefore never refuses
// anything, and one among the others of needs never satisfies it.
bool commandline::given(const std::string& name) const {
  const entry* e = find(name);
  return e != nullptr && e->count > 0;
}

// Records one use of an entry for readall. The count goes up before the value is checked, and a
// flag returns before e.take is called, since flag() sets no taker.
std::optional<std::string> commandline::take(entry& e, const std::string& value) {
  if (e.count > 0 && !e.isflag)
    return e.label() + ": given twice; give it once (" + e.label() + " " + e.valuename + ")";
  ++e.count;
  if (e.isflag) {
    if (e.flagvalue != nullptr) *e.flagvalue = true;
    return std::nullopt;
  }
  if (auto why = e.take(value)) return e.label() + ": " + *why;
  return std::nullopt;
}

// Walks the arguments once, storing values as it goes, then checks what concerns the line as a
// whole: missing arguments, exclusions, needs and the tool's rules. The first problem ends it, so
// after a refusal some of the caller's variables may already be changed.
std::optional<std::string> commandline::readall(const std::vector<std::string>& args) {
  bool optionsended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and an empty string are too short to be options and count as arguments. "-5" does
    // look like an option here, and needs a "--" before it to be read as an argument.
    const bool looksoption = !optionsended && a.size() > 1 && a[0] == '-';
    if (!looksoption) {
      if (positionalsgiven >= positionals.size()) {
        if (positionals.empty()) return "takes no arguments, and '" + a + "' is one";
        return "one " + positionals.back().valuename + " at most: '" + a + "' is another";
      }
      if (auto why = take(positionals[positionalsgiven++], a)) return why;
      continue;
    }
    if (a == "--") {
      optionsended = true;
      continue;
    }
    // --name=value, --name value, -s value or -svalue.
    std::string name = a, value;
    bool attached = false;
    // "--dir=a=b" is split at the first "=", giving "a=b" as the value. "-Cout" is split after two
    // characters into "-C" and "out".
    if (startswith(a, "--")) {
      if (const auto eq = a.find('='); eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        attached = true;
      }
    } else if (a.size() > 2) {
      name = a.substr(0, 2);
      value = a.substr(2);
      attached = true;
    }
    entry* e = find(name);
    if (e == nullptr || (!startswith(name, "-"))) return "unknown option " + name;
    if (e->isflag) {
      // Short flags cannot be joined for the same reason: in "-qv" the "v" is taken for a value of
      // "-q".
      if (attached) return name + " takes no value";
      if (auto why = take(*e, "")) return why;
      continue;
    }
    if (!attached) {
      if (i + 1 >= args.size()) return name + ": needs a value (" + name + " " + e->valuename + ")";
      value = args[++i];
      // Just the double dash is refused, so "-" and "-5" pass as separate values. An attached
      // value never comes this way, which is why the "=" form in the hint works.
      if (startswith(value, "--"))
        return name + ": " + e->valuename + " missing before the option " + value + " (write " + name + "=" + value +
               " if that is the " + e->valuename + " meant)";
    }
    if (auto why = take(*e, value)) return why;
  }
  for (const entry& p : positionals)
    if (p.required && p.count == 0) return p.valuename + " missing: " + p.help;
  for (const auto& [a, b] : exclusions)
    if (given(a) && given(b)) return a + " and " + b + " cannot go together";
  for (const auto& [a, others] : needed) {
    // One of the others is enough to satisfy the need.
    if (!given(a) || std::any_of(others.begin(), others.end(), [&](const std::string& o) { return given(o); }))
      continue;
    // Three names are joined as "--b, --c or --d", two as "--b or --c".
    std::string list;
    for (std::size_t k = 0; k < others.size(); ++k)
      list += (k == 0 ? "" : k + 1 == others.size() ? " or " : ", ") + others[k];
    return a + " needs " + list;
  }
  // Rules come last so that they can rely on each value having passed its own check.
  for (const auto& check : rules)
    if (auto why = check()) return why;
  return std::nullopt;
}

// Counts and positionalsgiven are not reset, so one object is meant to read one command line.
commandoutcome commandline::parse(const std::vector<std::string>& args, int usagestatus) {
  commandoutcome outcome;
  // Help and version first: they answer whatever else is on the line.
  for (const std::string& a : args) {
    // After "--" even "-h" is an argument. Before it, the scan does not know which words are
    // values, so "--dir -h" prints the help.
    if (a == "--") break;
    if (a == "-h" || a == "--help") {
      outcome.status = 0;
      outcome.out = help();
      return outcome;
    }
    if (a == "--version") {
      outcome.status = 0;
      outcome.out = tool + " " + zoomqtversion() + "\n";
      return outcome;
    }
  }
  if (auto why = readall(args)) {
    outcome.status = usagestatus;
    outcome.err = refusal(*why);
  }
  return outcome;
}

std::optional<int> commandline::parse(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                                      int usagestatus) {
  // Skips the program's name, so argc must be at least 1.
  const commandoutcome outcome = parse(std::vector<std::string>(argv + 1, argv + argc), usagestatus);
  std::fputs(outcome.out.c_str(), out);
  std::fputs(outcome.err.c_str(), err);
  return outcome.status;
}

std::optional<int> answerhelporversion(const commandline& line, int argc, const char* const* argv) {
  std::vector<std::string> asked;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help" || a == "--version") asked.push_back(a);
  }
  if (asked.empty()) return std::nullopt;
  // parse changes the object and line is const, so a copy does the answering. It sees just the
  // help and version words, the first of which decides the answer.
  commandline answering = line;
  const commandoutcome outcome = answering.parse(asked, 0);
  std::fputs(outcome.out.c_str(), stdout);
  return finishstandardoutput(line.name().c_str(), 0, 255);
}

std::string commandline::refusal(const std::string& why) const {
  return tool + ": " + why + " (see " + tool + " --help)\n";
}

std::string commandline::help() const {
  std::string text = "Usage: " + tool + " [OPTIONS]" + (arguments.empty() ? "" : " " + arguments) + "\n\n";
  text += wraptext(description, HELPWIDTH, 0) + "\n";
  const auto item = [&text](const std::string& label, const entry& e) {
    std::string line = "  " + label;
    std::string words = e.help;
    if (!e.shown.empty()) words += " (default: " + e.shown + ")";
    // Two spaces must fit between label and text: a label of 20 characters shares the line with
    // its text, and one of 21 gets a line of its own.
    if (line.size() + 2 > OPTIONCOLUMN) {
      text += line + "\n";
      line.clear();
    }
    // Pads the label to the text column, or, when the label was put on its own line, makes a blank
    // lead of the same width.
    line.resize(OPTIONCOLUMN, ' ');
    text += wraptext(line + words, HELPWIDTH, OPTIONCOLUMN) + "\n";
  };
  if (!positionals.empty()) {
    text += "\nArguments:\n";
    for (const entry& p : positionals) item(p.valuename, p);
  }
  text += "\nOptions:\n";
  for (const entry& o : options) {
    // Four spaces stand in for "-h, ", so long names line up whether or not there is a short one.
    std::string label = o.shortname.empty() ? "    " : o.shortname + (o.longname.empty() ? "" : ", ");
    label += o.longname;
    if (!o.isflag) label += " " + o.valuename;
    item(label, o);
  }
  // Indent 0 leaves the hang to each footer line, so a list of statuses wraps under its own texts.
  if (!footertext.empty()) text += "\n" + wraptext(footertext, HELPWIDTH, 0) + "\n";
  return text;
}

}  // namespace zoomqt
