// The commit of a set of output files, with a failure injected at each of its
// steps under the file layer: the earlier files stay byte for byte and no
// temporary file is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "files/atomicwrite.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt {
namespace {

using testkit::failpoint;
using testkit::memoryfilesystem;
using call = failpoint::call;

constexpr int FRAMES = 2;  // every coding point, and a short run

std::vector<unsigned char> earlier(const std::string& name) {
  const std::string text = "the earlier " + name;
  return {text.begin(), text.end()};
}

const std::vector<std::string> outputs{STREAMFILE, KEYFRAMEFILE, SIZEFILE};

// A run in a directory that holds the files of a run before it.
struct rerun {
  explicit rerun(std::optional<failpoint> fail, bool withearlier = true) : files(std::move(fail)) {
    if (withearlier)
      for (const std::string& name : outputs) files.put(name, earlier(name));
    run.coding.files = &files;
    setupscreen(run.screen);
    ::testing::internal::CaptureStderr();
    result = zoomsequence(run, FRAMES);
    err = ::testing::internal::GetCapturedStderr();
  }
  memoryfilesystem files;
  zoomrun run;
  std::int16_t result = 0;
  std::string err;
};

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputCommit, AGoodRunReplacesTheEarlierFilesAndLeavesNothingElse) {
  const rerun r(std::nullopt);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.files.names(), sorted(outputs));
  EXPECT_EQ(r.files.contents(KEYFRAMEFILE).size(), KEYFRAMEBYTES);
  EXPECT_EQ(r.files.contents(SIZEFILE).size(), 2u * (FRAMES - 1));
  EXPECT_NE(r.files.contents(STREAMFILE), earlier(STREAMFILE));
}

struct commitfault {
  const char* file;
  call what;
};

void PrintTo(const commitfault& f, std::ostream* os) { *os << f.file << " step " << static_cast<int>(f.what); }

std::string stepname(call c) {
  switch (c) {
    case call::open: return "create";
    case call::write: return "write";
    case call::flush: return "flush";
    case call::close: return "close";
    case call::keep: return "keep";
    case call::rename: return "rename";
    case call::syncdirectory: return "syncdirectory";
    case call::remove: return "remove";
    case call::read: return "read";
  }
  return "?";
}

class RunCommitFails : public ::testing::TestWithParam<commitfault> {};

TEST_P(RunCommitFails, LeavesTheEarlierFilesAndNoTemporary) {
  const commitfault& f = GetParam();
  for (const bool withearlier : {true, false}) {
    if (!withearlier && f.what == call::keep) continue;  // nothing earlier to keep
    const rerun r(failpoint{f.file, f.what, 0}, withearlier);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.err, "zoomqt: " + std::string(f.file) + ": Input/output error\n");
    EXPECT_EQ(r.files.strayCalls, 0);
    if (!withearlier) {
      EXPECT_EQ(r.files.names(), std::vector<std::string>{}) << "a first run that fails leaves no file";
      continue;
    }
    EXPECT_EQ(r.files.names(), sorted(outputs));
    for (const std::string& name : outputs) EXPECT_EQ(r.files.contents(name), earlier(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, RunCommitFails,
    ::testing::Values(commitfault{STREAMFILE, call::open}, commitfault{SIZEFILE, call::open},
                      commitfault{KEYFRAMEFILE, call::open}, commitfault{STREAMFILE, call::write},
                      commitfault{SIZEFILE, call::write}, commitfault{KEYFRAMEFILE, call::write},
                      commitfault{STREAMFILE, call::flush}, commitfault{SIZEFILE, call::flush},
                      commitfault{KEYFRAMEFILE, call::flush}, commitfault{STREAMFILE, call::close},
                      commitfault{SIZEFILE, call::close}, commitfault{KEYFRAMEFILE, call::close},
                      commitfault{STREAMFILE, call::keep}, commitfault{KEYFRAMEFILE, call::keep},
                      commitfault{SIZEFILE, call::keep}, commitfault{STREAMFILE, call::rename},
                      commitfault{KEYFRAMEFILE, call::rename}, commitfault{SIZEFILE, call::rename},
                      commitfault{STREAMFILE, call::syncdirectory}),
    [](const auto& info) { return std::string(info.param.file).substr(7) + "_" + stepname(info.param.what); });

// A name that is a directory is found when its file is opened, before any
// earlier file is touched.
TEST(OutputCommit, ADirectoryInTheWayEndsTheRunBeforeAnythingIsReplaced) {
  for (const std::string& blocked : outputs) {
    memoryfilesystem files;
    for (const std::string& name : outputs)
      if (name != blocked) files.put(name, earlier(name));
    files.directories.insert(blocked);
    zoomrun run;
    run.coding.files = &files;
    setupscreen(run.screen);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(zoomsequence(run, FRAMES), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "zoomqt: " + blocked + ": Is a directory\n");
    for (const std::string& name : outputs) {
      if (name != blocked) {
        EXPECT_EQ(files.contents(name), earlier(name)) << blocked << " blocked";
      }
    }
    EXPECT_EQ(files.names().size(), 2u) << blocked << " blocked";
  }
}

// One export: the same steps, the same guarantee.
class ExportFails : public ::testing::TestWithParam<call> {};

TEST_P(ExportFails, LeavesTheEarlierFileAndNoTemporary) {
  memoryfilesystem files(failpoint{"out.gif", GetParam(), 0});
  files.put("out.gif", earlier("out.gif"));
  try {
    writefileatomically("out.gif", {1, 2, 3}, files);
    ADD_FAILURE() << "the failure was not reported";
  } catch (const exporterror& e) {
    EXPECT_EQ(std::string(e.what()), "out.gif: Input/output error");
  }
  EXPECT_EQ(files.names(), std::vector<std::string>{"out.gif"});
  EXPECT_EQ(files.contents("out.gif"), earlier("out.gif"));
}

INSTANTIATE_TEST_SUITE_P(EveryStep, ExportFails,
                         ::testing::Values(call::open, call::write, call::flush, call::close, call::keep, call::rename,
                                           call::syncdirectory),
                         [](const auto& info) { return stepname(info.param); });

TEST(ExportCommit, ReplacesTheEarlierFileWhole) {
  memoryfilesystem files;
  files.put("out.gif", earlier("out.gif"));
  writefileatomically("out.gif", {1, 2, 3}, files);
  EXPECT_EQ(files.names(), std::vector<std::string>{"out.gif"});
  EXPECT_EQ(files.contents("out.gif"), (std::vector<unsigned char>{1, 2, 3}));
}

}  // namespace
}  // namespace zoomqt
