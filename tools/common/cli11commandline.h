// The viewer's command line through CLI11, in the style of every tool's
// (common/commandline.h): `--opt value` and `--opt=value`, --help and
// --version on standard output with status 0, and a usage error as one line
// on standard error that points to --help.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>

namespace zoomqt {

// Gives a tool's command line (CLI::App named as the tool) its --help and
// --version ("TOOL VERSION").
void addstandardflags(CLI::App& app);

// Parses argv into app. Answers the status to end with when the tool is
// done (help or version printed to out: 0; a usage error said on err:
// usagestatus), or nothing when the tool goes on with its options set.
std::optional<int> parsecommandline(CLI::App& app, int argc, const char* const* argv, std::FILE* out,
                                    std::FILE* err, int usagestatus);

// The one line of a usage error as every tool says it, CLI11's own
// messages folded onto it: "TOOL: why (see TOOL --help)".
std::string usageline(const CLI::App& app, std::string why);

// Refuses an empty string where a file or directory is named, rather than
// let it stand for the current directory.
CLI::Validator nonemptyname();

}  // namespace zoomqt
