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
#include "contactsheet.h"
#include "export/exportoptions.h"
#include "export/gifexport.h"
#include "export/pngexport.h"
#include "export/videoexport.h"
#include "files/atomicwrite.h"
#include "files/filesystem.h"
#include "files/outputcommit.h"
#include "runcompare.h"
#include "runstats.h"

namespace zoomqt {

namespace {

constexpr const char* DESCRIPTION =
    "Reads ZOOMQT.005, ZOOMQT.006 and ZOOMQT.007 from DIR (default: the current\n"
    "directory), checks them and rebuilds the 44 frames of the zoom.";

constexpr const char* FOOTER =
    "\nA sound check means the three files are well-formed as the coder writes them\n"
    "and decode to 44 frames. It does not show that they are the frames of a true\n"
    "run: the format has no redundancy, and a changed bit often still decodes. To\n"
    "know that, compare with a trusted run (--compare) or with the recorded SHA-256\n"
    "sums.\n"
    "\n"
    "Exit status: 0 sound (with --compare: the same frames), 1 invalid or\n"
    "unreadable input (with --compare: or the frames differ), 2 usage error,\n"
    "3 an output, standard output included, could not be written.";

// No sound file comes near this; a bigger one is refused unread.
constexpr std::uintmax_t LARGESTINPUT = std::uintmax_t{64} << 20;

// The decoder's frames as its exports number them; scaled 8 times a frame
// is 1536 pixels square.
const framenumbering FRAMENUMBERS{0, FRAMECOUNT - 1, "frame indices 0..43", 8};

struct options {
  bool check = false, stats = false, json = false;
  std::string pngdir, giffile, sheetfile, comparedir;
  int delay = GIFFRAMEDELAY;
  exportsettings exports;
  std::string dir = ".";
  bool exporting() const {
    return !pngdir.empty() || !giffile.empty() || !sheetfile.empty() || !exports.video.empty();
  }
};

// Fills o from the command line; answers the status to end with when there
// is nothing more to do (help, version, a usage error).
std::optional<int> parse(int argc, const char* const* argv, options& o, std::FILE* out, std::FILE* err) {
  CLI::App app(DESCRIPTION, "zoomqt-decode");
  addstandardflags(app);
  app.footer(FOOTER);
  auto* check = app.add_flag("--check", o.check, "print what holds (the default when nothing else is asked)");
  auto* png = app.add_option("--png", o.pngdir, "write frame-00.png .. frame-43.png into DIR (created if missing)")
                  ->type_name("DIR")
                  ->check(nonemptyname());
  auto* gif = app.add_option("--gif", o.giffile, "write the zoom as a looping animated GIF")
                  ->type_name("FILE")
                  ->check(nonemptyname());
  app.add_option("--delay", o.delay, "the GIF's frame delay in hundredths of a second (default 10)")
      ->type_name("CS")
      ->check(CLI::Range(1, 65535))
      ->needs(gif);
  auto* sheet = app.add_option("--sheet", o.sheetfile, "write a contact sheet of all frames as one PNG")
                    ->type_name("FILE")
                    ->check(nonemptyname());
  const exportoptions shared = addexportoptions(app, o.exports, FRAMENUMBERS);
  auto* stats = app.add_flag("--stats", o.stats, "print a table of per-frame figures and totals");
  auto* json = app.add_flag("--json", o.json, "print the same figures as JSON, and nothing else")
                   ->excludes(stats)
                   ->excludes(check);
  app.add_option("--compare", o.comparedir,
                 "compare the frames of the run in DIR2 with those in DIR, naming the first pixel that differs")
      ->type_name("DIR2")
      ->check(nonemptyname())
      ->excludes(check)
      ->excludes(png)
      ->excludes(gif)
      ->excludes(sheet)
      ->excludes(shared.video)
      ->excludes(shared.scale)
      ->excludes(shared.range)
      ->excludes(stats)
      ->excludes(json);
  app.add_option("DIR", o.dir, "the directory holding the run's files (default: .)")
      ->type_name("")
      ->check(nonemptyname());
  // A picture on standard output ("-") has it to itself: the text of
  // --check, --stats or --json, or a second picture, would spoil it.
  app.callback([&o, &app] {
    std::vector<std::string> users;
    if (o.check) users.push_back("--check");
    if (o.stats) users.push_back("--stats");
    if (o.json) users.push_back("--json");
    const bool gif = o.giffile == STANDARDOUTPUT, sheet = o.sheetfile == STANDARDOUTPUT,
               video = o.exports.video == STANDARDOUTPUT;
    if (gif) users.push_back("--gif -");
    if (sheet) users.push_back("--sheet -");
    if (video) users.push_back("--video -");
    if ((gif || sheet || video) && users.size() > 1)
      throw CLI::ValidationError(users[0] + " and " + users[1] + " would share standard output");
    if (o.pngdir == STANDARDOUTPUT) throw CLI::ValidationError("--png: names a directory, not standard output");
    // --scale and --range shape the pictures; alone they would do nothing.
    for (const char* shaping : {"--scale", "--range"})
      if (app.count(shaping) > 0 && !o.exporting())
        throw CLI::ValidationError(std::string(shaping) + " has no effect without --png, --gif, --sheet or --video");
  });
  if (auto done = parsecommandline(app, argc, argv, out, err, EXITUSAGE)) return done;
  if (!o.stats && !o.json && !o.exporting() && o.comparedir.empty()) o.check = true;
  return std::nullopt;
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
  std::fprintf(err, "%s\n", describe(*problem).c_str());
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
               firstdir.c_str(), seconddir.c_str(), d->frame, d->x, d->y, d->first, d->second, d->pixels,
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
void writeexports(const options& o, const decodedrun& run, pendingoutputs* pending) {
  // The frames were drawn in the palette set-up loads.
  const palette8 palette = widenpalette(systempalette());
  const framerange chosen = o.exports.frames(FRAMENUMBERS);
  const int scale = o.exports.scale;
  if (!o.pngdir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.pngdir, ec);
    if (ec) throw exporterror(o.pngdir + ": " + ec.message());
    for (int k = chosen.first; k <= chosen.last; ++k) {
      const std::string name = "frame-" + sheetlabel(k) + ".png";
      writefileatomically((std::filesystem::path(o.pngdir) / name).string(),
                          encodepng(scaledpicture(framepicture(run.frames[k]), scale), palette), pending);
    }
  }
  std::vector<colouredpicture> frames;
  if (!o.giffile.empty() || !o.exports.video.empty())
    for (int k = chosen.first; k <= chosen.last; ++k) frames.push_back({framepicture(run.frames[k]), palette});
  if (!o.giffile.empty()) writefileatomically(o.giffile, encodegif(frames, scale, o.delay), pending);
  if (!o.exports.video.empty())
    writefileatomically(o.exports.video,
                        encodevideo(frames, scale, *videoformatfor(o.exports.video), VIDEOFRAMESPERSECOND), pending);
  if (!o.sheetfile.empty()) {
    const std::vector<framepixels> shown(run.frames.begin() + chosen.first, run.frames.begin() + chosen.last + 1);
    writefileatomically(o.sheetfile, encodepng(scaledpicture(contactsheet(shown, chosen.first), scale), palette),
                        pending);
  }
}

}  // namespace

int decodemain(int argc, const char* const* argv, std::FILE* out, std::FILE* err, pendingoutputs* pending) {
  options o;
  if (auto done = parse(argc, argv, o, out, err)) return *done;
  if (!o.comparedir.empty()) return comparemain(o.comparedir, o.dir, out, err);

  const runinput input = readrun(o.dir, err);
  if (input.problem) {
    std::fprintf(err, "%s\n", describe(*input.problem).c_str());
    return EXITINVALID;
  }
  const runfiles files = input.files();
  const decodedrun run = decoderun(files);
  if (o.check) printholding(out, files, run.problem);
  if (run.problem) {
    std::fprintf(err, "%s\n", describe(*run.problem).c_str());
    return EXITINVALID;
  }
  if (o.check) std::fprintf(out, "all %d frames rebuilt\n", FRAMECOUNT);
  if (o.stats) std::fputs(statstable(run, files).c_str(), out);
  if (o.json) std::fputs(statsjson(run, files).c_str(), out);
  try {
    writeexports(o, run, pending);
  } catch (const exporterror& e) {
    std::fprintf(err, "zoomqt-decode: %s\n", e.what());
    return EXITOUTPUT;
  }
  return EXITSOUND;
}

}  // namespace zoomqt
