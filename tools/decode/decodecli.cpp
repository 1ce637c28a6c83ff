// Options, input files, the verdict and the exports.
#include "decodecli.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/palette.h"
#include "coding/codingstage.h"
#include "common/commandline.h"
#include "common/framenumbers.h"
#include "common/outputpaths.h"
#include "contactsheet.h"
#include "export/exportoptions.h"
#include "export/gifexport.h"
#include "export/pngexport.h"
#include "export/videoexport.h"
#include "files/atomicwrite.h"
#include "files/filesystem.h"
#include "files/outputcommit.h"
#include "runcompare.h"
#include "recordedsums.h"
#include "runstats.h"
#include "sha256.h"

namespace zoomqt {

namespace {

constexpr const char* TOOL = "zoomqt-decode";

constexpr const char* DESCRIPTION =
    "Reads ZOOMQT.005, ZOOMQT.006 and ZOOMQT.007 from DIR, checks them and rebuilds the 44 frames of the zoom, "
    "numbered 01 to 44 as the screen's label counts them; exports them as PNGs, a GIF, a video or a contact sheet, "
    "and prints their figures.";

constexpr const char* FOOTER =
    "A sound check means the three files are well-formed as the coder writes them and decode to 44 frames. It does "
    "not show that they are the frames of a true run: the format has no redundancy, and a changed bit often still "
    "decodes. To know that, use --verify (the recorded SHA-256 sums of a true run, which this program carries) or "
    "--compare with a trusted run.\n"
    "\n"
    "Every output is checked before any work starts: a file's directory must exist, and --png makes DIR itself "
    "only. Each export says \"wrote FILE\" on standard error (-q: nothing).\n"
    "\n"
    "Exit status: 0 sound (with --compare: the same frames; with --verify: the recorded files), 1 invalid or "
    "unreadable input (with --compare: or the frames differ; with --verify: or a file differs), 2 usage error, "
    "3 an output, standard output included, could not be written.";

// No sound file comes near this; a bigger one is refused unread.
constexpr std::uintmax_t LARGESTINPUT = std::uintmax_t{64} << 20;

struct options {
  bool check = false, stats = false, json = false, verify = false;
  std::string pngdir, giffile, sheetfile, comparedir;
  exportsettings exports;
  std::string dir = ".";
  bool exporting() const {
    return !pngdir.empty() || !giffile.empty() || !sheetfile.empty() || !exports.video.empty();
  }
};

// The outputs asked for, each with the option that named it: files, and the
// one directory --png fills.
std::optional<std::string> checkoutputs(const options& o) {
  return firstoutputproblem({{"--png", o.pngdir, outputkind::directory},
                             {"--gif", o.giffile, outputkind::file},
                             {"--sheet", o.sheetfile, outputkind::file},
                             {"--video", o.exports.video, outputkind::file}});
}

// Fills o from the command line; answers the status to end with when there
// is nothing more to do (help, version, a usage error).
std::optional<int> parse(int argc, const char* const* argv, options& o, std::FILE* out, std::FILE* err) {
  commandline line(TOOL, "[DIR]", DESCRIPTION);
  line.footer(FOOTER);
  line.positionalname("DIR", "the directory holding the run's files", o.dir, false, ".");
  line.flag("--check", o.check, "print what holds (the default when nothing else is asked)");
  line.flag("--verify", o.verify,
            "compare the three files with the recorded SHA-256 sums of a true run, naming the first that differs");
  line.name("--compare", "DIR2", "compare the frames of the run in DIR2 with those in DIR, naming the first pixel "
                                 "that differs", o.comparedir);
  line.flag("--stats", o.stats,
            "print a table of per-frame figures and totals: the files' and, from a run of the model, the zoom's "
            "(centre, width, iteration cap, iterations, points given up)");
  line.flag("--json", o.json, "print the same figures as JSON, and nothing else");
  line.name("--png", "DIR", "write frame-01.png .. frame-44.png into DIR (made if missing; its parent must exist)",
            o.pngdir);
  line.name("--gif", "FILE", "write the zoom as a looping animated GIF (- is standard output)", o.giffile);
  line.name("--sheet", "FILE", "write a contact sheet of the frames, each under its number, as one PNG",
            o.sheetfile);
  addexportoptions(line, o.exports);
  line.excludes("--stats", "--json");
  line.excludes("--check", "--json");
  line.excludes("--verify", "--json");
  for (const char* other : {"--check", "--verify", "--png", "--gif", "--sheet", "--video", "--scale", "--range",
                            "--stats", "--json"})
    line.excludes("--compare", other);
  // A picture on standard output ("-") has it to itself: the text of
  // --check, --stats, --json or --verify, or a second picture, would spoil it.
  line.rule([&o]() -> std::optional<std::string> {
    std::vector<std::string> users;
    if (o.check) users.push_back("--check");
    if (o.verify) users.push_back("--verify");
    if (o.stats) users.push_back("--stats");
    if (o.json) users.push_back("--json");
    const bool gif = o.giffile == STANDARDOUTPUT, sheet = o.sheetfile == STANDARDOUTPUT,
               video = o.exports.video == STANDARDOUTPUT;
    if (gif) users.push_back("--gif -");
    if (sheet) users.push_back("--sheet -");
    if (video) users.push_back("--video -");
    if ((gif || sheet || video) && users.size() > 1) return users[0] + " and " + users[1] + " would share standard output";
    if (o.pngdir == STANDARDOUTPUT) return std::string("--png: names a directory, not standard output");
    return std::nullopt;
  });
  // --scale and --range shape the pictures; alone they would do nothing.
  line.rule([&o, &line]() -> std::optional<std::string> {
    for (const char* shaping : {"--scale", "--range"})
      if (line.given(shaping) && !o.exporting())
        return std::string(shaping) + " has no effect without --png, --gif, --sheet or --video";
    if (!o.sheetfile.empty())
      if (auto why = checkscaledsize(o.exports.scale, contactsheetwidth(), contactsheetheight(o.exports.frames().count()),
                                     "the contact sheet"))
        return why;
    return checkvideosize(o.exports, FRAMESIZE, FRAMESIZE);
  });
  if (auto done = line.parse(argc, argv, out, err, EXITUSAGE)) return done;
  if (!o.stats && !o.json && !o.verify && !o.exporting() && o.comparedir.empty()) o.check = true;
  return std::nullopt;
}

// A problem's line with its frame by number, as every message gives frames.
std::string describenumbered(runproblem problem) {
  if (problem.frame >= 0) problem.frame = framenumberof(problem.frame);
  return describe(problem);
}

// The whole file, or the problem that keeps it from being read.
std::optional<runproblem> readinput(const std::filesystem::path& path, const char* name,
                                    std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status))
    return runproblem{name, 0, -1, -1,
                      "expected a readable file, found none (" +
                          (ec ? ec.message() : std::make_error_code(std::errc::no_such_file_or_directory).message()) +
                          ")"};
  // A pipe or a device could block or never end: only plain files are read.
  if (!std::filesystem::is_regular_file(status))
    return runproblem{name, 0, -1, -1, "expected a regular file, found something else"};
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return runproblem{name, 0, -1, -1, "expected a readable file (" + ec.message() + ")"};
  if (size > LARGESTINPUT)
    return runproblem{name, 0, -1, -1,
                      "expected a file of at most " + std::to_string(LARGESTINPUT) + " bytes, found " +
                          std::to_string(size)};
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr)
    return runproblem{name, 0, -1, -1, std::string("expected a readable file (") + std::strerror(errno) + ")"};
  bytes.resize(static_cast<std::size_t>(size));
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  const bool more = std::fgetc(f) != EOF;
  std::fclose(f);
  if (got != bytes.size() || more)
    return runproblem{name, got, -1, -1, "expected the file to stay as it was while it was read"};
  return std::nullopt;
}

// A run's three files as read from its directory.
struct runinput {
  std::vector<std::uint8_t> stream, keyframe, sizes;
  std::optional<runproblem> problem;  // the first file that could not be read
  runfiles files() const { return {stream, keyframe, sizes}; }
};

// The run's files are read under their directory's commit lock, after a
// commit a crash cut short is undone (files/outputcommit.h): the earlier
// set or the new one, never a mix. Where this program may not undo it (not
// the owner), it reads the earlier set where the commit left it, and says
// so on err.
runinput readrun(const std::string& dir, std::FILE* err) {
  const recovery r = recoverrun(stdiofilesystem(), dir, repairer::owner);
  if (r.cutshort && !r.repaired)
    std::fprintf(err, "zoomqt-decode: %s: a commit of the run's files there was cut short and is not undone (%s: %s); %s\n",
                 dir.c_str(), r.problemfile.c_str(), r.problem.c_str(),
                 r.located ? "reading the earlier files where it kept them" : "reading the files as they are");
  runinput in;
  const std::filesystem::path nowhere;  // a file the earlier set did not have
  const auto at = [&](std::size_t i) { return r.earlier[i].empty() ? nowhere : std::filesystem::path(r.earlier[i]); };
  in.problem = readinput(at(0), STREAMFILE, in.stream);
  if (!in.problem) in.problem = readinput(at(1), KEYFRAMEFILE, in.keyframe);
  if (!in.problem) in.problem = readinput(at(2), SIZEFILE, in.sizes);
  return in;
}

// The run in dir decoded, or its problem said on err with the directory
// before the file's name (two runs are read).
std::optional<decodedrun> decodeindirectory(const std::string& dir, std::FILE* err) {
  const runinput input = readrun(dir, err);
  std::optional<runproblem> problem = input.problem;
  std::optional<decodedrun> run;
  if (!problem) {
    run = decoderun(input.files());
    problem = run->problem;
  }
  if (!problem) return run;
  problem->file = (std::filesystem::path(dir) / problem->file).string();
  std::fprintf(err, "%s\n", describenumbered(*problem).c_str());
  return std::nullopt;
}

int comparemain(const std::string& firstdir, const std::string& seconddir, std::FILE* out, std::FILE* err) {
  const std::optional<decodedrun> first = decodeindirectory(firstdir, err);
  if (!first) return EXITINVALID;
  const std::optional<decodedrun> second = decodeindirectory(seconddir, err);
  if (!second) return EXITINVALID;
  const std::optional<rundifference> d = comparefirstdifference(*first, *second);
  if (!d) {
    std::fprintf(out, "%s and %s: all %d frames the same\n", firstdir.c_str(), seconddir.c_str(), FRAMECOUNT);
    return EXITSOUND;
  }
  std::fprintf(out,
               "%s and %s: frame %d is the first that differs, at pixel (%d, %d): %d against %d; "
               "%d of its %d pixels %s, and %d of %d frames\n",
               firstdir.c_str(), seconddir.c_str(), framenumberof(d->frame), d->x, d->y, d->first, d->second, d->pixels,
               FRAMEPIXELS, d->pixels == 1 ? "differs" : "differ", d->frames, FRAMECOUNT);
  return EXITINVALID;
}

void printholding(std::FILE* out, const runfiles& files, const std::optional<runproblem>& problem) {
  // The checks run in this order; each line is printed only if its check passed.
  const bool keyok = !problem || problem->file != KEYFRAMEFILE;
  const bool sizesok = keyok && (!problem || problem->file != SIZEFILE || problem->frame >= 0);
  if (keyok) std::fprintf(out, "%s: %zu bytes, the key frame of 192 x 192: holds\n", KEYFRAMEFILE, files.keyframe.size());
  if (sizesok)
    std::fprintf(out, "%s: %zu bytes, %d frame lengths: holds\n", SIZEFILE, files.sizes.size(), CODEDFRAMES);
  if (problem) return;
  std::fprintf(out,
               "%s: %zu bytes, %d coded frames of %d blocks each, every padding bit 0, nothing left over: holds\n",
               STREAMFILE, files.stream.size(), CODEDFRAMES, BLOCKSPERFRAME);
  std::fprintf(out, "%s: every entry equals its frame's length modulo 65536: holds\n", SIZEFILE);
}

// Each export written whole; its temporary file known to pending, when
// given, for as long as it exists.
void writeexports(const options& o, const decodedrun& run, std::FILE* err, pendingoutputs* pending) {
  // The frames were drawn in the palette set-up loads.
  const palette8 palette = widenpalette(systempalette());
  const framerange chosen = o.exports.frames();
  const int scale = o.exports.scale;
  if (!o.pngdir.empty()) {
    if (auto why = makeoutputdirectory(o.pngdir)) throw outputerror(o.pngdir, *why);
    const auto pathof = [&o](int number) {
      return (std::filesystem::path(o.pngdir) / framepngfile(number)).string();
    };
    for (int number = chosen.first; number <= chosen.last; ++number)
      writefileatomically(pathof(number),
                          encodepng(scaledpicture(framepicture(run.frames[frameindexof(number)]), scale), palette),
                          pending);
    saywrote(o.exports, TOOL, wrotepictures(chosen, pathof), err);
  }
  std::vector<colouredpicture> frames;
  if (!o.giffile.empty() || !o.exports.video.empty())
    for (int number = chosen.first; number <= chosen.last; ++number)
      frames.push_back({framepicture(run.frames[frameindexof(number)]), palette});
  if (!o.giffile.empty()) {
    writefileatomically(o.giffile, encodegif(frames, o.exports), pending);
    saywrote(o.exports, TOOL, wrotefile(o.giffile, chosen), err);
  }
  if (!o.exports.video.empty()) {
    writefileatomically(o.exports.video, encodevideo(frames, o.exports), pending);
    saywrote(o.exports, TOOL, wrotevideo(o.exports, chosen), err);
  }
  if (!o.sheetfile.empty()) {
    const std::vector<framepixels> shown(run.frames.begin() + frameindexof(chosen.first),
                                         run.frames.begin() + frameindexof(chosen.last) + 1);
    writefileatomically(o.sheetfile, encodepng(scaledpicture(contactsheet(shown, chosen.first), scale), palette),
                        pending);
    saywrote(o.exports, TOOL, wrotefile(o.sheetfile, chosen), err);
  }
}

// The three files against the recorded sums of a true run, in the order of
// their names; the first that differs, or cannot be read, is named.
int verifymain(const std::string& dir, std::FILE* out, std::FILE* err) {
  for (const recordedfile& recorded : RECORDEDFILES) {
    std::vector<std::uint8_t> bytes;
    const std::filesystem::path path = std::filesystem::path(dir) / recorded.name;
    if (auto problem = readinput(path, recorded.name, bytes)) {
      problem->file = path.string();
      std::fprintf(err, "%s\n", describenumbered(*problem).c_str());
      return EXITINVALID;
    }
    const std::string sum = sha256hex(bytes);
    if (sum != recorded.sha256) {
      std::fprintf(out, "%s: differs from the recorded file of a true run (SHA-256 %s, recorded %s)\n",
                   path.string().c_str(), sum.c_str(), recorded.sha256);
      return EXITINVALID;
    }
  }
  std::fprintf(out, "%s: %s, %s and %s are the recorded files of a true run (SHA-256)\n", dir.c_str(), STREAMFILE,
               KEYFRAMEFILE, SIZEFILE);
  return EXITSOUND;
}

}  // namespace

std::string framepngfile(int number) { return "frame-" + framenumbertext(number) + ".png"; }

int decodemain(int argc, const char* const* argv, std::FILE* out, std::FILE* err, pendingoutputs* pending) {
  return decodemain(argc, argv, out, err, [] { return runzoomfigures(); }, pending);
}

int decodemain(int argc, const char* const* argv, std::FILE* out, std::FILE* err, const zoomfiguresource& zoom,
               pendingoutputs* pending) {
  options o;
  if (auto done = parse(argc, argv, o, out, err)) return *done;
  if (!o.comparedir.empty()) return comparemain(o.comparedir, o.dir, out, err);
  if (auto why = checkoutputs(o)) {
    std::fprintf(err, "%s: %s\n", TOOL, why->c_str());
    return EXITOUTPUT;
  }
  if (o.verify) {
    if (const int status = verifymain(o.dir, out, err); status != EXITSOUND) return status;
    if (!o.check && !o.stats && !o.exporting()) return EXITSOUND;
  }

  const runinput input = readrun(o.dir, err);
  if (input.problem) {
    std::fprintf(err, "%s\n", describenumbered(*input.problem).c_str());
    return EXITINVALID;
  }
  const runfiles files = input.files();
  const decodedrun run = decoderun(files);
  if (o.check) printholding(out, files, run.problem);
  if (run.problem) {
    std::fprintf(err, "%s\n", describenumbered(*run.problem).c_str());
    return EXITINVALID;
  }
  if (o.check) std::fprintf(out, "all %d frames rebuilt\n", FRAMECOUNT);
  // The files' figures go out first; the zoom's take a run of the model,
  // not worth having where standard output has already failed (main says so).
  if (o.stats) std::fputs(statstable(run, files, {}).c_str(), out);
  if (o.json) std::fputs("{\n", out);
  if ((o.stats || o.json) && std::fflush(out) == 0 && std::ferror(out) == 0) {
    const std::vector<zoomframefigures> figures = zoom();
    if (o.stats) std::fputs(("\n" + zoomtable(figures)).c_str(), out);
    if (o.json) std::fputs(statsjson(run, files, figures).substr(2).c_str(), out);
  }
  try {
    writeexports(o, run, err, pending);
  } catch (const outputerror& e) {
    std::fprintf(err, "%s: %s\n", TOOL, e.what());
    return EXITOUTPUT;
  }
  return EXITSOUND;
}

}  // namespace zoomqt
