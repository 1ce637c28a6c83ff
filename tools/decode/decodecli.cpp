// Options, input files, the verdict and the exports.
#include "decodecli.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coding/atomicwrite.h"
#include "coding/codingstage.h"
#include "contactsheet.h"
#include "gifexport.h"
#include "pngexport.h"
#include "runstats.h"

namespace zoomqt {

namespace {

constexpr const char* USAGE =
    "usage: zoomqt-decode [options] [DIR]\n"
    "Reads ZOOMQT.005, ZOOMQT.006 and ZOOMQT.007 from DIR (default: the current\n"
    "directory), checks them and rebuilds the 44 frames of the zoom.\n"
    "\n"
    "  --check         print what holds (the default when nothing else is asked)\n"
    "  --png DIR       write frame-00.png .. frame-43.png into DIR\n"
    "  --gif FILE      write the zoom as a looping animated GIF\n"
    "  --delay CS      GIF frame delay in hundredths of a second (default 10)\n"
    "  --sheet FILE    write a contact sheet of all frames as one PNG\n"
    "  --stats         print a table of per-frame figures and totals\n"
    "  --json          print the same figures as JSON\n"
    "  --help          print this text\n"
    "\n"
    "Exit status: 0 sound, 1 invalid or unreadable input, 2 usage error,\n"
    "3 an output file could not be written.\n";

// No sound file comes near this; a bigger one is refused unread.
constexpr std::uintmax_t LARGESTINPUT = std::uintmax_t{64} << 20;

struct options {
  bool check = false, stats = false, json = false;
  std::optional<std::string> pngdir, giffile, sheetfile;
  int delay = GIFFRAMEDELAY;
  std::string dir = ".";
};

struct usageerror {
  std::string message;
};

options parse(int argc, const char* const* argv, bool& help) {
  options o;
  bool havedir = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw usageerror{std::string(a) + " needs a value"};
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--png") {
      o.pngdir = value();
    } else if (a == "--gif") {
      o.giffile = value();
    } else if (a == "--sheet") {
      o.sheetfile = value();
    } else if (a == "--delay") {
      const std::string v = value();
      char* end = nullptr;
      const long d = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || d < 1 || d > 65535) throw usageerror{"--delay wants 1 to 65535, not " + v};
      o.delay = static_cast<int>(d);
    } else if (a.size() > 1 && a[0] == '-') {
      throw usageerror{"unknown option " + std::string(a)};
    } else if (havedir) {
      throw usageerror{"only one DIR, not also " + std::string(a)};
    } else {
      o.dir = a;
      havedir = true;
    }
  }
  if (!o.stats && !o.json && !o.pngdir && !o.giffile && !o.sheetfile) o.check = true;
  return o;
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
  std::FILE* f = std::fopen(path.c_str(), "rb");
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

void printholding(std::FILE* out, const runfiles& files, const std::optional<runproblem>& problem) {
  // The checks run in this order; each line is printed only if its check passed.
  const bool keyok = !problem || problem->file != KEYFRAMEFILE;
  const bool sizesok = keyok && (!problem || problem->file != SIZEFILE || problem->frame >= 0);
  if (keyok) std::fprintf(out, "%s: %zu bytes, the key frame of 192 x 192: holds\n", KEYFRAMEFILE, files.keyframe.size());
  if (sizesok) std::fprintf(out, "%s: %zu bytes, 43 frame lengths: holds\n", SIZEFILE, files.sizes.size());
  if (problem) return;
  std::fprintf(out,
               "%s: %zu bytes, 43 coded frames of 36 blocks each, every padding bit 0, nothing left over: holds\n",
               STREAMFILE, files.stream.size());
  std::fprintf(out, "%s: every entry equals its frame's length modulo 65536: holds\n", SIZEFILE);
}

void writeexports(const options& o, const decodedrun& run) {
  const palette8 palette = systempalette8();
  if (o.pngdir) {
    std::error_code ec;
    std::filesystem::create_directories(*o.pngdir, ec);
    if (ec) throw exporterror(*o.pngdir + ": " + ec.message());
    for (int k = 0; k < RUNFRAMES; ++k) {
      const std::string name = "frame-" + sheetlabel(k) + ".png";
      writefileatomically((std::filesystem::path(*o.pngdir) / name).string(),
                          encodepng(framepicture(run.frames[k]), palette));
    }
  }
  if (o.giffile) writefileatomically(*o.giffile, encodegif(run.frames, palette, o.delay));
  if (o.sheetfile) writefileatomically(*o.sheetfile, encodepng(contactsheet(run.frames), palette));
}

}  // namespace

int decodemain(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  options o;
  try {
    bool help = false;
    o = parse(argc, argv, help);
    if (help) {
      std::fputs(USAGE, out);
      return EXITSOUND;
    }
  } catch (const usageerror& e) {
    std::fprintf(err, "zoomqt-decode: %s\n%s", e.message.c_str(), USAGE);
    return EXITUSAGE;
  }

  std::vector<std::uint8_t> stream, keyframe, sizes;
  const std::filesystem::path dir(o.dir);
  std::optional<runproblem> problem = readinput(dir / STREAMFILE, STREAMFILE, stream);
  if (!problem) problem = readinput(dir / KEYFRAMEFILE, KEYFRAMEFILE, keyframe);
  if (!problem) problem = readinput(dir / SIZEFILE, SIZEFILE, sizes);
  if (problem) {
    std::fprintf(err, "%s\n", describe(*problem).c_str());
    return EXITINVALID;
  }
  const runfiles files{stream, keyframe, sizes};
  const decodedrun run = decoderun(files);
  if (o.check) printholding(out, files, run.problem);
  if (run.problem) {
    std::fprintf(err, "%s\n", describe(*run.problem).c_str());
    return EXITINVALID;
  }
  if (o.check) std::fprintf(out, "all %d frames rebuilt\n", RUNFRAMES);
  if (o.stats) std::fputs(statstable(run, files).c_str(), out);
  if (o.json) std::fputs(statsjson(run, files).c_str(), out);
  try {
    writeexports(o, run);
  } catch (const exporterror& e) {
    std::fprintf(err, "zoomqt-decode: %s\n", e.what());
    return EXITOUTPUT;
  }
  return EXITSOUND;
}

}  // namespace zoomqt
