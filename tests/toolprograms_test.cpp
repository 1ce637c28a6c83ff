// zoomqt-decode and zoomqt-frames as processes: a standard output that
// cannot be written is an error, and the installed programs run from their
// prefix, zoomqt-view finding the zoomqt beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "coding/codingstage.h"
#include "testkit/recordedsums.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"
#include "testkit/syntheticruns.h"

namespace zoomqt {
namespace {

using testkit::standardoutput;

// Runs program in dir; answers its status, its standard error in *err.
int runin(const std::string& dir, const std::string& program, const std::vector<std::string>& args,
          standardoutput out, std::string* err) {
  testkit::programsetup setup;
  setup.out = out;
  const testkit::started p = testkit::startprogram(program, args, dir, setup);
  const int status = testkit::waitprogram(p);
  *err = testkit::readtext(p.output);
  return status;
}

struct outputcase {
  const char* program;
  std::vector<std::string> args;  // "." is a sound run
  standardoutput out;
  int status;  // with one line on standard error when not 0
};

TEST(StandardOutput, AFailedWriteIsTheToolsErrorStatusAndOneLine) {
  const std::vector<outputcase> cases{
      {ZOOMQT_DECODE_PROGRAM, {"--check", "."}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--check", "."}, standardoutput::closed, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--stats", "."}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--stats", "."}, standardoutput::closed, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--json", "."}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--json", "."}, standardoutput::closed, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--compare", ".", "."}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--help"}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--version"}, standardoutput::closed, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--gif", "-", "."}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--sheet", "-", "."}, standardoutput::closed, 3},
      // Exports print nothing on standard output ("wrote" goes to standard
      // error): a standard output that cannot take anything is not in the way.
      {ZOOMQT_DECODE_PROGRAM, {"--gif", "a.gif", "-q", "."}, standardoutput::devfull, 0},
      {ZOOMQT_DECODE_PROGRAM, {"--sheet", "s.png", "-q", "."}, standardoutput::closed, 0},
      {ZOOMQT_PROGRAM, {"--help"}, standardoutput::devfull, 255},
      {ZOOMQT_REFERENCE_PROGRAM, {"--version"}, standardoutput::closed, 255},
      {ZOOMQT_LEGEND_PROGRAM, {"--help"}, standardoutput::devfull, 1},
      {ZOOMQT_FRAMES_PROGRAM, {"1"}, standardoutput::devfull, 255},
      {ZOOMQT_FRAMES_PROGRAM, {"1"}, standardoutput::closed, 255},
      {ZOOMQT_FRAMES_PROGRAM, {"--version"}, standardoutput::devfull, 255},
  };
  for (const outputcase& c : cases) {
    testkit::tempdir dir;
    writefiles(sparserun(), dir.path());
    const std::string program = c.program;
    const std::string tool = program.substr(program.rfind('/') + 1);
    std::string shown = tool;
    for (const auto& a : c.args) shown += " " + a;
    shown += c.out == standardoutput::devfull ? " > /dev/full" : " >&-";
    std::string err;
    EXPECT_EQ(runin(dir.path(), program, c.args, c.out, &err), c.status) << shown << ": " << err;
    if (c.status == 0) {
      EXPECT_EQ(err, "") << shown;
      continue;
    }
    EXPECT_EQ(err.rfind(tool + ": standard output: ", 0), 0u) << shown << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << shown << ": " << err;
  }
}

TEST(StandardOutput, FramesStopsBeforeItsRunWhenItCannotSayWhichForm) {
  testkit::tempdir dir;
  std::string err;
  EXPECT_EQ(runin(dir.path(), ZOOMQT_FRAMES_PROGRAM, {"2"}, standardoutput::devfull, &err), 255);
  EXPECT_FALSE(std::filesystem::exists(dir / STREAMFILE));
  EXPECT_EQ(runin(dir.path(), ZOOMQT_FRAMES_PROGRAM, {"2"}, standardoutput::collected, &err), 0) << err;
  EXPECT_EQ(std::filesystem::file_size(dir / SIZEFILE), 2u);  // one coded frame
}

struct refusalcase {
  const char* program;
  std::vector<std::string> args;
  std::string refusal;  // after "TOOL: ", before " (see TOOL --help)"
};

// Usage errors of the tools read without a run's files: one line in the
// project's words, status 2, nothing written.
TEST(ToolCommandLines, RefusedWithOneLineAndStatus2) {
  const std::vector<refusalcase> cases{
      {ZOOMQT_FRAMES_PROGRAM, {}, "N missing: how many frames to run, 1 to 44"},
      {ZOOMQT_FRAMES_PROGRAM, {"0"}, "N: '0' is not a whole number from 1 to 44"},
      {ZOOMQT_FRAMES_PROGRAM, {"45"}, "N: '45' is not a whole number from 1 to 44"},
      {ZOOMQT_FRAMES_PROGRAM, {"x"}, "N: 'x' is not a whole number from 1 to 44"},
      {ZOOMQT_FRAMES_PROGRAM, {"+5"}, "N: '+5' is not a whole number from 1 to 44"},
      {ZOOMQT_FRAMES_PROGRAM, {"0x2"}, "N: '0x2' is not a whole number from 1 to 44"},
      {ZOOMQT_FRAMES_PROGRAM, {" 2"}, "N: ' 2' is not a whole number from 1 to 44"},
      {ZOOMQT_FRAMES_PROGRAM, {"1", "2"}, "one N at most: '2' is another"},
      {ZOOMQT_FRAMES_PROGRAM, {"--frames", "3"}, "unknown option --frames"},
      {ZOOMQT_FRAMES_PROGRAM, {"--", "-1"}, "N: '-1' is not a whole number from 1 to 44"},
      {ZOOMQT_LEGEND_PROGRAM, {}, "SCREENFILE missing: a screen file of a finished run (zoomqt-view --keep)"},
      {ZOOMQT_LEGEND_PROGRAM, {"s"}, "OUT missing: the PNG to write"},
      {ZOOMQT_LEGEND_PROGRAM, {"s", "o.png", "--frame", "0"}, "--frame: '0' is not a whole number from 1 to 44"},
      {ZOOMQT_LEGEND_PROGRAM, {"s", "o.png", "--frame=45"}, "--frame: '45' is not a whole number from 1 to 44"},
      {ZOOMQT_LEGEND_PROGRAM, {"s", "--frame", "--out"},
       "--frame: N missing before the option --out (write --frame=--out if that is the N meant)"},
      {ZOOMQT_LEGEND_PROGRAM, {"s", "o.png", "p.png"}, "one OUT at most: 'p.png' is another"},
      {ZOOMQT_DECODE_PROGRAM, {"--png", "--stats", "."},
       "--png: DIR missing before the option --stats (write --png=--stats if that is the DIR meant)"},
  };
  for (const refusalcase& c : cases) {
    testkit::tempdir dir;
    const std::string program = c.program;
    const std::string tool = program.substr(program.rfind('/') + 1);
    std::string output;
    EXPECT_EQ(runin(dir.path(), program, c.args, standardoutput::collected, &output), 2) << tool << " " << c.refusal;
    EXPECT_EQ(output, tool + ": " + c.refusal + " (see " + tool + " --help)\n");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))  // the program's output file alone
      EXPECT_EQ(entry.path().filename(), ".program-output") << tool << " " << c.refusal;
  }
}

struct answercase {
  const char* program;
  std::vector<std::string> args;
  std::string starts;  // what standard output starts with
};

// --help and --version answer before anything runs, in every program; the
// two programs of the system itself take no other argument and ignore the
// rest, so that they still answer among them.
TEST(ToolCommandLines, HelpAndVersionAnswerWithoutRunning) {
  const std::vector<answercase> cases{
      {ZOOMQT_PROGRAM, {"--help"}, "Usage: zoomqt [OPTIONS]\n"},
      {ZOOMQT_PROGRAM, {"extra", "-h"}, "Usage: zoomqt [OPTIONS]\n"},
      {ZOOMQT_PROGRAM, {"--version"}, "zoomqt " ZOOMQT_VERSION "\n"},
      {ZOOMQT_REFERENCE_PROGRAM, {"--help"}, "Usage: zoomqt-reference [OPTIONS]\n"},
      {ZOOMQT_REFERENCE_PROGRAM, {"--frobnicate", "--version"}, "zoomqt-reference " ZOOMQT_VERSION "\n"},
      {ZOOMQT_FRAMES_PROGRAM, {"--help"}, "Usage: zoomqt-frames [OPTIONS] N\n"},
      {ZOOMQT_FRAMES_PROGRAM, {"--version", "0"}, "zoomqt-frames " ZOOMQT_VERSION "\n"},
      {ZOOMQT_LEGEND_PROGRAM, {"--help"}, "Usage: zoomqt-legend [OPTIONS] SCREENFILE OUT\n"},
      {ZOOMQT_LEGEND_PROGRAM, {"--version"}, "zoomqt-legend " ZOOMQT_VERSION "\n"},
      {ZOOMQT_DECODE_PROGRAM, {"--version"}, "zoomqt-decode " ZOOMQT_VERSION "\n"},
  };
  for (const answercase& c : cases) {
    testkit::tempdir dir;
    const std::string where = (dir / "out").string(), errors = (dir / "err").string();
    const int status = testkit::runprogram(c.program, c.args, dir.path(), testkit::outputsapart(where, errors));
    SCOPED_TRACE(c.starts);
    EXPECT_EQ(status, 0);
    const std::string out = testkit::readtext(where);
    EXPECT_EQ(out.rfind(c.starts, 0), 0u) << out;
    EXPECT_EQ(testkit::readtext(errors), "");
    EXPECT_FALSE(std::filesystem::exists(dir / STREAMFILE));
    EXPECT_FALSE(std::filesystem::exists(dir / KEYFRAMEFILE));
    for (std::size_t at = 0, end; at < out.size(); at = end + 1) {
      end = out.find('\n', at);
      EXPECT_LE(end - at, 80u) << out.substr(at, end - at);
    }
  }
}

// Any other argument is ignored: zoomqt runs as it would without it.
TEST(ToolCommandLines, ZoomqtIgnoresEveryOtherArgument) {
  testkit::tempdir dir;
  std::string output;
  EXPECT_EQ(runin(dir.path(), ZOOMQT_PROGRAM, {"--frobnicate", "x"}, standardoutput::collected, &output), 0) << output;
  EXPECT_EQ(output, "");
  EXPECT_TRUE(testkit::haverecordedsums(dir.path(), ZOOMQT_REFERENCE_SUMS));
  // And zoomqt-decode knows them for the recorded files.
  EXPECT_EQ(runin(dir.path(), ZOOMQT_DECODE_PROGRAM, {"--verify", "."}, standardoutput::collected, &output), 0)
      << output;
  EXPECT_EQ(output, ".: ZOOMQT.005, ZOOMQT.006 and ZOOMQT.007 are the recorded files of a true run (SHA-256)\n");
}

// A value that starts with -- is taken when it is written with "=": a
// directory named so, in the directory the program runs in.
TEST(ToolCommandLines, AnOptionLikeValueIsTakenWhenJoinedByEquals) {
  testkit::tempdir dir;
  writefiles(sparserun(), dir.path());
  std::string output;
  EXPECT_EQ(runin(dir.path(), ZOOMQT_DECODE_PROGRAM, {"--png=--stats", "--range", "1", "-q", "--", "."},
                  standardoutput::collected, &output),
            0)
      << output;
  EXPECT_TRUE(std::filesystem::exists(dir / "--stats" / "frame-01.png"));
}

// The video on standard output plays from a pipe: ffprobe and ffmpeg read
// it from their standard input, every frame.
TEST(VideoPipe, FfprobeAndFfmpegReadItFromStandardInput) {
  if (!std::filesystem::exists("/usr/bin/ffprobe") || !std::filesystem::exists("/usr/bin/ffmpeg"))
    GTEST_SKIP() << "skipped: ffprobe and ffmpeg (Debian's ffmpeg) are not installed";
  testkit::tempdir dir;
  writefiles(sparserun(), dir.path());
  const std::string decode = ZOOMQT_DECODE_PROGRAM;
  std::string output;
  const std::string probe = decode + " --video - --fps 25 --range 3-12 . | ffprobe -v error -count_frames " +
                            "-show_entries stream=codec_name,r_frame_rate,nb_read_frames -of csv=p=0 -i - && " + decode +
                            " -q --video - . | ffmpeg -v error -i - -f null -";
  const int status = runin(dir.path(), "/bin/sh", {"-c", probe}, standardoutput::collected, &output);
  if (output.find("no video") != std::string::npos) GTEST_SKIP() << "skipped: this build has no video";
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output, "zoomqt-decode: wrote standard output (10 frames, 25 a second)\nh264,25/1,10\n");
}

// cmake --install into a fresh prefix, then the programs from there.
TEST(InstalledPrefix, ProgramsFindEachOtherAndLeaveTheRecordedFiles) {
  testkit::tempdir prefix, run;
  std::string output;
  ASSERT_EQ(runin(prefix.path(), ZOOMQT_CMAKE, {"--install", ZOOMQT_BUILD_DIR, "--prefix", prefix.path()},
                  standardoutput::collected, &output),
            0)
      << output;
  for (const char* program :
       {"zoomqt", "zoomqt-reference", "zoomqt-view", "zoomqt-decode", "zoomqt-frames", "zoomqt-legend"}) {
    struct stat s {};
    ASSERT_EQ(stat((prefix / "bin" / program).c_str(), &s), 0) << program;
    EXPECT_TRUE(s.st_mode & S_IXUSR) << program;
    const auto page = prefix / "share/man/man1" / (std::string(program) + ".1");
    ASSERT_TRUE(std::filesystem::exists(page)) << page;
    // The page is the program's own help, as man shows it, without a warning.
    EXPECT_EQ(runin(prefix.path(), "/bin/sh", {"-c", "groff -ww -man -Tutf8 " + page.string() + " > /dev/null"},
                    standardoutput::collected, &output),
              0)
        << output;
    EXPECT_EQ(output, "") << page;
  }
  for (const char* doc : {"README.md", "docs/decode.md", "docs/view.md", "docs/contact-sheet.png", "docs/zoom.gif",
                          "LICENSE", "copyright"})
    EXPECT_TRUE(std::filesystem::exists(prefix / "share/doc/zoomqt" / doc)) << doc;

  const std::string bin = (prefix / "bin").string();
  ASSERT_EQ(runin(run.path(), bin + "/zoomqt-view", {"--png", "final.png"}, standardoutput::collected, &output), 0)
      << output;
  EXPECT_GT(std::filesystem::file_size(run / "final.png"), 0u);
  EXPECT_EQ(runin(run.path(), "/usr/bin/sha256sum", {"--quiet", "-c", testkit::referencesums},
                  standardoutput::collected, &output),
            0)
      << output;
  EXPECT_EQ(runin(run.path(), bin + "/zoomqt-decode", {"--check", "."}, standardoutput::collected, &output), 0)
      << output;
}

}  // namespace
}  // namespace zoomqt
