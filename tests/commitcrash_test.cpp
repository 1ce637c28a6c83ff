// A crash at any instant of a run's files, their commit included, as a
// killed program leaves the disk and as a power loss may: the next start
// finds the earlier set or the new one, never a mix, and nothing else; a
// crash during that recovery is recovered alike. With hard links and
// without (vfat), over earlier files and over none. A reader that may not
// repair reads the earlier set where the journal says it is.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "coding/codingstage.h"
#include "files/outputcommit.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt {
namespace {

using testkit::diskimage;
using testkit::memoryfilesystem;

const std::vector<std::string> NAMES{STREAMFILE, KEYFRAMEFILE, SIZEFILE};

std::vector<unsigned char> bytesof(const std::string& text) { return {text.begin(), text.end()}; }

// The three files of one run, told apart by which.
diskimage runset(const std::string& which) {
  diskimage set;
  for (const std::string& name : NAMES) set[name] = bytesof(which + " " + name);
  return set;
}

// The new set written and committed over what fs holds, every change from
// the first creation on recorded.
void runover(memoryfilesystem& fs) {
  pendingoutputs pending;
  outputfile files[3];
  fs.recording = true;
  const diskimage fresh = runset("new");
  for (std::size_t i = 0; i < NAMES.size(); ++i) {
    files[i].open(fs, NAMES[i].c_str(), &pending);
    const auto& bytes = fresh.at(NAMES[i]);
    files[i].write(bytes.data(), bytes.size());
    files[i].finish();
  }
  outputfile* const set[] = {&files[0], &files[1], &files[2]};
  commitoutputs(fs, set, &pending, JOURNALFILE);
  fs.recording = false;
}

diskimage diskof(const memoryfilesystem& fs) {
  diskimage d;
  for (const std::string& name : fs.names()) d[name] = fs.contents(name);
  return d;
}

std::string describe(const diskimage& d) {
  std::string s;
  for (const auto& [name, bytes] : d) s += " " + name + "=" + std::string(bytes.begin(), bytes.end()).substr(0, 12);
  return s.empty() ? " nothing" : s;
}

// The disk as the next start's recovery leaves it; the disks a crash
// during that recovery would leave, in *during.
diskimage recovered(const diskimage& image, std::vector<diskimage>* during = nullptr) {
  memoryfilesystem fs(image);
  fs.recording = during != nullptr;
  const recovery r = recoverrun(fs, ".", repairer::anyone);
  EXPECT_EQ(r.problem, "") << describe(image);
  if (during != nullptr) *during = fs.killed;
  return diskof(fs);
}

struct crashcase {
  const char* name;
  bool links, earlier;
};

class CommitCrash : public ::testing::TestWithParam<crashcase> {};

TEST_P(CommitCrash, EveryInstantLeavesTheEarlierSetOrTheNewOneAndNothingElse) {
  const crashcase& c = GetParam();
  memoryfilesystem fs;
  fs.links = c.links;
  const diskimage earlier = c.earlier ? runset("earlier") : diskimage{}, fresh = runset("new");
  for (const auto& [name, bytes] : earlier) fs.put(name, bytes);
  runover(fs);
  ASSERT_EQ(diskof(fs), fresh);
  ASSERT_GT(fs.killed.size(), 12u) << "every creation, close, link or copy, rename and removal";
  const auto verdict = [&](const diskimage& d) {
    return d == fresh ? "new" : d == earlier ? "earlier" : "a mix or leftovers:" + describe(d);
  };
  std::set<std::string> seen;
  for (const diskimage& image : fs.killed) {
    std::vector<diskimage> during;
    const std::string found = verdict(recovered(image, &during));
    EXPECT_TRUE(found == "new" || found == "earlier") << found << " after a kill at" << describe(image);
    seen.insert(found);
    for (const diskimage& again : during)
      EXPECT_EQ(verdict(recovered(again)), found) << "a kill during the recovery of" << describe(image);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"earlier", "new"})) << "the kills come before and after the commit point";
  const std::vector<diskimage> lost = fs.powerlost();
  EXPECT_GT(lost.size(), fs.killed.size() / 2);
  for (const diskimage& image : lost) {
    const std::string found = verdict(recovered(image));
    EXPECT_TRUE(found == "new" || found == "earlier") << found << " after a power loss at" << describe(image);
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, CommitCrash,
                         ::testing::Values(crashcase{"links_overearlier", true, true},
                                           crashcase{"links_overnone", true, false},
                                           crashcase{"nolinks_overearlier", false, true},
                                           crashcase{"nolinks_overnone", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A repair that fails halfway (the key frame's earlier file cannot be put
// back): the reader is told where each earlier file is now, and the next
// recovery finishes the job.
TEST(CommitCrash, ARepairThatFailsHalfwayStillSaysWhereTheEarlierSetIs) {
  memoryfilesystem fs;
  const diskimage earlier = runset("earlier");
  for (const auto& [name, bytes] : earlier) fs.put(name, bytes);
  runover(fs);
  int halfway = 0;
  for (const diskimage& image : fs.killed) {
    memoryfilesystem after(image);
    after.arm(testkit::failpoint{KEYFRAMEFILE, testkit::failpoint::call::rename, 0});
    recovery r = recoverrun(after, ".", repairer::anyone);
    if (!r.cutshort || r.repaired) continue;
    ++halfway;
    EXPECT_EQ(r.problem, std::strerror(EIO));
    diskimage read;
    for (std::size_t i = 0; i < NAMES.size(); ++i) read[NAMES[i]] = after.contents(r.earlier[i]);
    EXPECT_EQ(read, earlier) << "read at" << describe(image);
    r.locks.reset();  // the reader is done
    const recovery again = recoverrun(after, ".", repairer::anyone);
    EXPECT_TRUE(again.repaired);
    EXPECT_EQ(diskof(after), earlier);
  }
  EXPECT_GT(halfway, 0) << "kills after the key frame's rename, before the journal's removal";
}

// zoomqt-decode as another user than the journal's: nothing is touched, and
// the files it reads are the earlier set, whatever the kill left.
TEST(CommitCrash, AReaderThatMayNotRepairReadsTheEarlierSetWhereTheJournalKeepsIt) {
  for (const bool links : {true, false}) {
    memoryfilesystem fs;
    fs.links = links;
    const diskimage earlier = runset("earlier");
    for (const auto& [name, bytes] : earlier) fs.put(name, bytes);
    runover(fs);
    int cutshort = 0;
    for (const diskimage& image : fs.killed) {
      memoryfilesystem after(image);
      after.user = 1001;  // the journal is user 1000's, and so is the directory
      const recovery r = recoverrun(after, ".", repairer::owner);
      EXPECT_FALSE(r.repaired);
      EXPECT_EQ(diskof(after), image) << "left as it was";
      if (!r.cutshort) continue;
      ++cutshort;
      EXPECT_TRUE(r.located);
      EXPECT_EQ(r.problemfile, JOURNALFILE);
      diskimage read;
      for (std::size_t i = 0; i < NAMES.size(); ++i) read[NAMES[i]] = after.contents(r.earlier[i]);
      EXPECT_EQ(read, earlier) << "read at" << describe(image);
    }
    EXPECT_GT(cutshort, 2) << "kills between the journal's writing and its removal";
  }
}

// A journal is a list of renames: one that names anything but the run's own
// files beside their names moves nothing, and says so.
TEST(CommitCrash, AJournalThatNamesOtherFilesIsLeftAndReported) {
  const auto fnv = [](const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char ch : text) h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string(hex);
  };
  struct planted {
    const char* target;
    const char* part;
    const char* old;
  };
  for (const planted& p : {planted{"/etc/passwd", "passwd.part-0123456789abcdef", "passwd.old-0123456789abcdef"},
                           planted{STREAMFILE, "victim", "ZOOMQT.005.old-0123456789abcdef"},
                           planted{STREAMFILE, "ZOOMQT.005.part-0123456789abcdef", "../victim"}}) {
    const std::string body = std::string("zoomqt commit journal 1\n1\n") + STREAMFILE + "\n" + p.target + "\n" +
                             p.part + "\n" + p.old + "\nregular\n";
    memoryfilesystem fs;
    fs.put(STREAMFILE, bytesof("the run's"));
    fs.put("victim", bytesof("not to be moved"));
    fs.put(JOURNALFILE, bytesof(body + "end " + fnv(body) + "\n"));
    const diskimage before = diskof(fs);
    const recovery r = recoverrun(fs, ".", repairer::anyone);
    EXPECT_EQ(r.problemfile, JOURNALFILE) << p.target;
    EXPECT_EQ(r.problem, "names files that are not where it says; left as it is");
    EXPECT_FALSE(r.repaired);
    EXPECT_EQ(diskof(fs), before) << p.target;
  }
}

// A live run's temporary files are claimed: a recovery beside it leaves
// them, and removes a killed run's, and every second name left over.
TEST(CommitCrash, RecoveryRemovesWhatKilledRunsLeftAndNothingOfALiveOne) {
  memoryfilesystem fs;
  pendingoutputs pending;
  outputfile live;
  live.open(fs, STREAMFILE, &pending);
  fs.put(std::string(STREAMFILE) + ".part-00000000000000aa", bytesof("a killed run's"));
  fs.put(std::string(KEYFRAMEFILE) + ".old-00000000000000bb", bytesof("a killed commit's"));
  fs.put(std::string(SIZEFILE) + ".part-short", bytesof("not a name of ours"));
  const recovery r = recoverrun(fs, ".", repairer::anyone);
  EXPECT_EQ(r.problem, "");
  EXPECT_EQ(fs.names(), (std::vector<std::string>{live.temporary(), std::string(SIZEFILE) + ".part-short"}));
  live.discard();
}

}  // namespace
}  // namespace zoomqt
