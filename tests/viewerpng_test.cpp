// zoomqt-view's --png as a process: a place it cannot write, screen files it
// cannot use, a screen file that appears later, and its set-up's refusals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "screenfile/sharedscreen.h"
#include "testkit/pngfixtures.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

using testkit::ScreenPng;
using testkit::ViewerPng;

TEST_F(ScreenPng, UnwritablePlaceIsReported) {
  std::string why;
  EXPECT_FALSE(writescreenpng(screen, dir + "/missing/out.png", &why));
  EXPECT_FALSE(why.empty());
}

TEST_F(ViewerPng, ErrorsAreOneLineAndNonZero) {
  std::ofstream(dir + "/foreign") << "not a screen";
  const std::string screenfile = dir + "/screen";
  {
    std::string why;
    auto store = makesharedscreen(screenfile, &why);
    ASSERT_TRUE(store) << why;
  }
  const std::string cut = dir + "/cut";
  std::filesystem::copy_file(screenfile, cut);
  std::filesystem::resize_file(cut, 2000);
  struct errorcase {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--screen", dir + "/foreign", "--png", dir + "/x.png"}, "not a zoomqt screen file"},
#if ZOOMQT_VIEW_WINDOW
      {{"--screen", dir + "/foreign"}, "not a zoomqt screen file"},  // refused before any window
#else
      {{"--screen", dir + "/foreign"}, "built without SDL2, so there is no window"},
#endif
      {{"--screen", screenfile, "--png", dir + "/no/such/dir/x.png"}, "no directory " + dir + "/no/such/dir"},
      {{"--screen", cut, "--png", dir + "/x.png"}, "cut short"},
      {{"--screen", cut, "--frames", dir + "/x"}, "cut short"},
      {{"--frobnicate"}, "(see zoomqt-view --help)"},
      {{"--png"}, "--png: needs a value (--png OUT)"},
      {{"--keep", "--screen", screenfile, "--png", dir + "/x.png"}, "with --screen there is none"},
  };
  for (const auto& c : cases) {
    std::string said;
    EXPECT_NE(view(c.args, &said), 0) << c.says;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/x.png"));
}

// Started before its screen file exists, the viewer says it waits and
// saves the screen once a writer has put it there.
TEST_F(ViewerPng, WaitsForAScreenFileThatAppearsLater) {
  const std::string path = dir + "/later";
  const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"--screen", path, "--png", dir + "/later.png"}, dir);
  for (int i = 0; i < 400 && testkit::readtext(p.output).find("waiting") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(testkit::readtext(p.output), "zoomqt-view: waiting for " + path + " to appear\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/later.png"));
  {
    graphics g;
    ASSERT_TRUE(drawshared(path, g));
  }
  EXPECT_EQ(testkit::waitprogram(p), 0);
  expectscreen(dir + "/later.png");
}

TEST_F(ViewerPng, RunWithoutTheProgramBesideItIsRefused) {
  const std::string alone = dir + "/zoomqt-view";
  std::filesystem::copy_file(ZOOMQT_VIEW_PROGRAM, alone);
  std::string said;
  EXPECT_NE(view({"--png", dir + "/x.png"}, &said, alone), 0);
  EXPECT_NE(said.find("cannot find " + dir + "/zoomqt"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(dir + "/x.png"));
}

// Every place an output goes is checked before any run starts, and so is
// the directory of -C: one line naming the place and why, status 1.
TEST_F(ViewerPng, OutputPlacesAreCheckedBeforeAnyRun) {
  std::ofstream(dir + "/plain") << "x";
  std::filesystem::create_directory(dir + "/out");
  struct placecase {
    std::vector<std::string> args;
    std::string says;  // the whole of what it says
  } cases[] = {
      {{"--png", dir + "/no/such/dir/a.png"}, "zoomqt-view: --png " + dir + "/no/such/dir/a.png: no directory " +
                                                  dir + "/no/such/dir (create it first: mkdir -p " + dir +
                                                  "/no/such/dir)\n"},
      {{"--frames", "plain"}, "zoomqt-view: --frames plain: is not a directory\n"},
      {{"--gif", "out", "--png", "a.png"}, "zoomqt-view: --gif out: is a directory; name a file\n"},
      {{"-C", "missing", "--png", "a.png"}, "zoomqt-view: -C missing: No such file or directory\n"},
      {{"-C", "plain"}, "zoomqt-view: -C plain: Not a directory\n"},
      {{"-C", "out", "--gif", "../out"}, "zoomqt-view: --gif ../out: is a directory; name a file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    std::string said;
    EXPECT_EQ(view(c.args, &said), 1);
    EXPECT_EQ(said, c.says);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/ZOOMQT.007")) << "no run was started";
  EXPECT_FALSE(std::filesystem::exists(dir + "/out/ZOOMQT.007")) << "no run was started";
}

// In a read-only directory the viewer says so before any run. The
// directory is a tmpfs mounted read-only in a mount namespace of the
// viewer's process alone: the host's mount table never sees it, and nothing
// is left behind however the test ends.
TEST_F(ViewerPng, AReadOnlyDirectoryIsSaidBeforeAnyRun) {
  const std::string readonly = dir + "/readonly", said = dir + "/said";
  std::filesystem::create_directory(readonly);
  const std::vector<std::vector<std::string>> cases = {{}, {"--png", "a.png"}, {"--frames", dir + "/f"}};
  for (const auto& args : cases) {
    std::vector<char*> argv{const_cast<char*>(ZOOMQT_VIEW_PROGRAM)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {  // nothing but system calls until the program runs
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("zoomqt-test", readonly.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0 || chdir(readonly.c_str()) != 0)
        _exit(200);
      const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      execv(ZOOMQT_VIEW_PROGRAM, argv.data());
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 200) GTEST_SKIP() << "skipped: no mount namespace of its own (needs root or CAP_SYS_ADMIN)";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(testkit::readtext(said), "zoomqt-view: cannot write the run's files in " + readonly +
                                           ": Read-only file system (-C DIR runs zoomqt in DIR)\n");
  }
  EXPECT_TRUE(std::filesystem::is_empty(readonly)) << "the mount was the viewer's alone";
}

#if ZOOMQT_VIEW_WINDOW
// No display: one line that names the display tried and the ways without a
// window, and nothing of SDL's own (a Wayland line about XDG_RUNTIME_DIR).
TEST_F(ViewerPng, NoDisplayIsOneLineSaidBeforeAnyRunStarts) {
  const std::string without = "; without a window use --png, --frames, --gif or --video\n";
  struct displaycase {
    std::vector<std::pair<std::string, std::string>> set;
    std::string begins;  // what the line begins with; it ends with the ways without a window
  } cases[] = {
      {{}, "zoomqt-view: no display: DISPLAY and WAYLAND_DISPLAY are not set"},
      {{{"WAYLAND_DISPLAY", "wayland-7"}},
       "zoomqt-view: no display: DISPLAY is not set, and WAYLAND_DISPLAY=wayland-7 needs XDG_RUNTIME_DIR, which is "
       "not set"},
      {{{"DISPLAY", ":7913"}}, "zoomqt-view: cannot open the display DISPLAY=:7913 ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.begins);
    testkit::programsetup setup;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"})
      if (std::none_of(c.set.begin(), c.set.end(), [&](const auto& v) { return v.first == name; }))
        setup.unset.push_back(name);
    setup.set = c.set;
    const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {}, dir, setup);
    EXPECT_EQ(testkit::waitprogram(p), 1);
    const std::string said = testkit::readtext(p.output);
    EXPECT_EQ(said.substr(0, c.begins.size()), c.begins) << said;
    ASSERT_GE(said.size(), without.size()) << said;
    EXPECT_EQ(said.substr(said.size() - without.size()), without) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/ZOOMQT.007")) << "no run was started";
}
#endif

TEST_F(ViewerPng, HelpNamesTheOptions) {
  std::string said;
  EXPECT_EQ(view({"--help"}, &said), 0);
  for (const char* option : {"--screen FILE", "--png OUT", "--keep", "(c * 255 + 31) / 63"})
    EXPECT_NE(said.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace zoomqt
