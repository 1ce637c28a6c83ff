// Help, version and usage errors of the viewer's CLI11 command line.
#include "common/cli11commandline.h"

#include <string>

#include "common/toolexit.h"

namespace zoomqt {

void addstandardflags(CLI::App& app) {
  // The same options on every platform: on Windows CLI11 would also take
  // "/name" for an option, and so refuse a path such as /tmp/run.
  app.allow_windows_style_options(false);
  app.set_help_flag("-h,--help", "print this text and exit");
  app.set_version_flag("--version", app.get_name() + " " + zoomqtversion(), "print the version and exit");
}

std::optional<int> parsecommandline(CLI::App& app, int argc, const char* const* argv, std::FILE* out,
                                    std::FILE* err, int usagestatus) {
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), out);
  } catch (const CLI::CallForVersion& e) {
    std::fprintf(out, "%s\n", e.what());
  } catch (const CLI::ParseError& e) {
    std::fputs(usageline(app, e.what()).c_str(), err);
    return usagestatus;
  }
  return 0;
}

std::string usageline(const CLI::App& app, std::string why) {
  // CLI11's message on one line, whatever it holds.
  while (!why.empty() && why.back() == '\n') why.pop_back();
  for (char& c : why)
    if (c == '\n') c = ' ';
  const std::string tool = app.get_name();
  return tool + ": " + why + " (see " + tool + " --help)\n";
}

CLI::Validator nonemptyname() {
  return CLI::Validator(
      [](const std::string& name) {
        return name.empty() ? std::string("an empty name; . is the current directory") : std::string();
      },
      "");
}

}  // namespace zoomqt
