// The screen file: what the writer publishes is what a reader finds, the
// header says what it is on any machine, the frame-end screens are kept,
// requests travel from reader to writer, a reader tells a writer that is
// there from one that is gone, and neither side can be hurt by a file cut
// short, a foreign file, another user's file or a FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "app/programrun.h"
#include "display/graphics.h"
#include "screenfile/screenfileio.h"
#include "screenfile/screenreader.h"
#include "screenfile/sharedscreen.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

namespace fs = std::filesystem;

// Publishes at every point, so that each test says when the file moves.
sharedscreenoptions everypoint() {
  sharedscreenoptions o;
  o.interval = std::chrono::microseconds{0};
  return o;
}

// Publishes only when it must: at a frame end, after a palette change, for a
// waiting pacer, at the end.
sharedscreenoptions seldom() {
  sharedscreenoptions o;
  o.interval = std::chrono::hours{1};
  return o;
}

void writebytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void truncateto(const std::string& path, std::uintmax_t size) { fs::resize_file(path, size); }

bool startswith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// What a pacer of the run on this screen would be told the watchers ask.
std::uint32_t askedof(graphics& g) { return static_cast<sharedscreen&>(*g.store).request(); }

class ScreenFile : public ::testing::Test {
 protected:

  // A screen opened on the shared store at path.
  std::unique_ptr<graphics> openshared(const sharedscreenoptions& options = everypoint()) {
    auto g = std::make_unique<graphics>();
    std::string why;
    g->store = makesharedscreen(path, &why, options);
    EXPECT_TRUE(g->store) << why;
    if (!g->store) return nullptr;
    g->watcher = g->store->publisher();
    openscreen(*g);
    EXPECT_TRUE(g->open);
    return g;
  }

  // Draws a picture touching every value and every palette component;
  // seed makes each picture its own.
  static void drawpattern(graphics& g, int seed = 0) {
    for (std::int16_t k = 0; k < 256; ++k)
      setrgbpalette(g, k, static_cast<std::int16_t>((k + seed) % 64), static_cast<std::int16_t>((k / 4) % 64),
                    static_cast<std::int16_t>((255 - k) % 64));
    for (std::int16_t y = 0; y < SCREENHEIGHT; ++y)
      for (std::int16_t x = 0; x < SCREENWIDTH; ++x)
        putpixel(g, x, y, static_cast<std::uint8_t>(x * 7 + y * 13 + seed));
  }

  static void expectscreen(const screensnapshot& s, const graphics& g, const std::string& what) {
    EXPECT_TRUE(std::equal(s.pixels.begin(), s.pixels.end(), g.pixels)) << what;
    for (int k = 0; k < 256; ++k) {
      ASSERT_EQ(s.palette[k].red, g.palette[k].red) << what << ", entry " << k;
      ASSERT_EQ(s.palette[k].green, g.palette[k].green) << what << ", entry " << k;
      ASSERT_EQ(s.palette[k].blue, g.palette[k].blue) << what << ", entry " << k;
    }
  }

  testkit::tempdir scratch;
  std::string path = scratch.str() + "/screen";
};

TEST_F(ScreenFile, ReaderSeesWhatTheWriterPublishedAndTheHeaderIsLittleEndian) {
  auto g = openshared();
  drawpattern(*g);
  drawprogress(*g, progresspoint::label);
  screensnapshot s;
  std::string why;
  ASSERT_EQ(readscreenfile(path, s, &why), screencopy::whole) << why;
  EXPECT_EQ(s.state, SCREENDRAWING);
  EXPECT_EQ(s.writerpid, getpid());
  expectscreen(s, *g, "live screen");

  // The fixed layout, byte by byte as a program on any machine reads it.
  const std::string bytes = testkit::readtext(path);
  ASSERT_EQ(bytes.size(), SCREENFILESIZE);
  ASSERT_EQ(bytes.size(), 35573760u);
  auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
  auto word = [&](std::size_t at) {
    return std::uint32_t{byte(at)} | std::uint32_t{byte(at + 1)} << 8 | std::uint32_t{byte(at + 2)} << 16 |
           std::uint32_t{byte(at + 3)} << 24;
  };
  EXPECT_EQ(bytes.substr(0, 8), "ZQSCREEN");
  EXPECT_EQ(word(8), 2u);
  EXPECT_EQ(word(12), 4096u);
  EXPECT_EQ(word(16), 1024u);
  EXPECT_EQ(byte(16), 0x00);
  EXPECT_EQ(byte(17), 0x04) << "1024, least significant byte first";
  EXPECT_EQ(word(20), 768u);
  EXPECT_EQ(word(24), 1u);
  EXPECT_EQ(word(28), static_cast<std::uint32_t>(getpid()));
  EXPECT_EQ(word(32) | std::uint64_t{word(36)} << 32, s.generation);
  EXPECT_EQ(word(808), 0u) << "no frame finished yet";
  EXPECT_EQ(word(812), 790528u);
  EXPECT_EQ(word(816), 790528u);
  EXPECT_EQ(word(820), 44u);
  EXPECT_EQ(word(1024), 0u) << "request: run";
  EXPECT_EQ(byte(40 + 3 * 5 + 0), g->palette[5].red);
  EXPECT_EQ(byte(40 + 3 * 5 + 2), g->palette[5].blue);
  EXPECT_EQ(byte(4096 + 3 * SCREENWIDTH + 2), getpixel(*g, 2, 3));
}

TEST_F(ScreenFile, PublicationsMoveTheGenerationByWholeCopies) {
  auto g = openshared(seldom());
  screenreader reader;
  std::string why;
  ASSERT_TRUE(reader.open(path, &why)) << why;
  drawprogress(*g, progresspoint::label);  // the fresh palette goes out
  const std::uint64_t before = reader.generation();
  EXPECT_EQ(before % 2, 0u) << "even: no copy under way";

  putpixel(*g, 10, 20, 99);
  drawprogress(*g, progresspoint::rendercolumn);
  EXPECT_EQ(reader.generation(), before) << "a point that needs no publication makes none";
  screensnapshot s;
  EXPECT_TRUE(reader.snapshot(s));
  EXPECT_EQ(s.pixels[20 * SCREENWIDTH + 10], 0) << "the run's screen is its own until published";

  setrgbpalette(*g, 7, 1, 2, 3);
  EXPECT_EQ(reader.generation(), before) << "a palette change goes out at the next point";
  drawprogress(*g, progresspoint::rendercolumn);
  EXPECT_EQ(reader.generation(), before + 2);
  EXPECT_TRUE(reader.snapshot(s));
  EXPECT_EQ(s.pixels[20 * SCREENWIDTH + 10], 99);
  EXPECT_EQ(s.palette[7].green, 2);

  putpixel(*g, 11, 20, 98);
  g.reset();  // the program ends
  EXPECT_EQ(reader.state(), SCREENENDED);
  EXPECT_EQ(reader.generation(), before + 4);
  EXPECT_TRUE(reader.snapshot(s));
  EXPECT_EQ(s.pixels[20 * SCREENWIDTH + 11], 98) << "the last state goes out at the end";
}

// A reader copying while the writer publishes: a copy it calls whole is one
// publication, never two mixed.
TEST_F(ScreenFile, AWholeCopyIsNeverTwoPublicationsMixed) {
  auto g = openshared();
  std::atomic<bool> done = false;
  std::atomic<int> whole = 0;
  // The writer goes on until the reader has taken a few whole copies, so a
  // busy machine that starves the reader cannot leave the check empty.
  std::thread writer([&] {
    for (int k = 0; k < 400 || (whole < 5 && k < 40000); ++k) {
      const auto value = static_cast<std::uint8_t>(k % 64);
      setrgbpalette(*g, 3, value, value, value);
      std::fill_n(g->pixels, SCREENPIXELCOUNT, value);
      drawprogress(*g, progresspoint::rendercolumn);
    }
    done = true;
  });
  screenreader reader;
  std::string why;
  ASSERT_TRUE(reader.open(path, &why)) << why;
  int mixed = 0;
  screensnapshot s;
  while (!done) {
    if (!reader.snapshot(s)) continue;
    ++whole;
    const std::uint8_t value = s.pixels[0];
    const bool one = std::all_of(s.pixels.begin(), s.pixels.end(), [&](std::uint8_t p) { return p == value; }) &&
                     s.palette[3].red == value;
    if (!one) ++mixed;
  }
  writer.join();
  EXPECT_GT(whole, 0);
  EXPECT_EQ(mixed, 0) << "of " << whole << " copies taken as whole";
}

TEST_F(ScreenFile, GenerationNeverGoesBackAcrossWriters) {
  auto g = openshared();
  for (int k = 0; k < 5; ++k) drawprogress(*g, progresspoint::label);
  screenreader reader;
  std::string why;
  ASSERT_TRUE(reader.open(path, &why)) << why;
  g.reset();
  const std::uint64_t ended = reader.generation();
  EXPECT_GE(ended, 12u) << "each publication moved it";
  std::string reason;
  auto next = makesharedscreen(path, &reason);
  ASSERT_TRUE(next) << reason;
  EXPECT_GT(reader.generation(), ended);
  EXPECT_EQ(reader.generation() % 2, 0u);
  EXPECT_EQ(reader.state(), SCREENDRAWING);
}

TEST_F(ScreenFile, LastStateStaysInTheFileAfterTheWriterEnds) {
  auto g = openshared(seldom());
  drawpattern(*g);
  const std::vector<std::uint8_t> drawn(g->pixels, g->pixels + SCREENPIXELCOUNT);
  g.reset();
  screensnapshot s;
  std::string why;
  ASSERT_EQ(readscreenfile(path, s, &why), screencopy::whole) << why;
  EXPECT_EQ(s.state, SCREENENDED);
  EXPECT_EQ(s.pixels, drawn);
}

TEST_F(ScreenFile, SecondWriterIsRefusedAndTouchesNothing) {
  auto g = openshared();
  drawpattern(*g);
  drawprogress(*g, progresspoint::label);
  const std::string before = testkit::readtext(path);
  std::string why;
  EXPECT_FALSE(makesharedscreen(path, &why));
  EXPECT_EQ(why, "in use by another program");
  EXPECT_EQ(testkit::readtext(path), before);
  g.reset();
  EXPECT_TRUE(makesharedscreen(path, &why)) << "the lock is released when the writer ends";
}

TEST_F(ScreenFile, FrameEndScreensAreKeptOnePerFrame) {
  auto g = openshared(seldom());
  screenreader reader;
  std::string why;
  ASSERT_TRUE(reader.open(path, &why)) << why;
  std::vector<screensnapshot> kept(3);
  for (int k = 0; k < 3; ++k) {
    drawpattern(*g, 11 * k + 1);
    drawprogress(*g, progresspoint::frameend);
    EXPECT_EQ(reader.finishedframes(), k + 1);
    ASSERT_TRUE(reader.framesnapshot(k, kept[k])) << k;
    expectscreen(kept[k], *g, "frame " + std::to_string(k));
    screensnapshot next;
    EXPECT_FALSE(reader.framesnapshot(k + 1, next)) << "frame " << k + 1 << " has not finished";
  }
  for (int k = 0; k < 3; ++k) {
    screensnapshot again;
    ASSERT_TRUE(reader.framesnapshot(k, again));
    EXPECT_EQ(again.pixels, kept[k].pixels) << "slot " << k << " stays as its frame left it";
  }
  screensnapshot none;
  EXPECT_FALSE(reader.framesnapshot(-1, none));
  EXPECT_FALSE(reader.framesnapshot(FRAMECOUNT, none));

  // A new writer on the file: the old run's slots are not its frames, even
  // where a count says so.
  g.reset();
  auto next = openshared(seldom());
  EXPECT_EQ(reader.finishedframes(), 0);
  {
    screenfilehandle h;
    ASSERT_TRUE(h.openreader(path, true, &why)) << why;
    std::uint8_t three[4];
    putle32(three, 3);
    ASSERT_TRUE(h.writeat(screenfield::finishedframes, three, 4, &why)) << why;
  }
  EXPECT_FALSE(reader.framesnapshot(0, none)) << "a slot stamped by another run";
  EXPECT_FALSE(reader.failed());
}

TEST_F(ScreenFile, RequestsTravelFromReaderToWriterAndAPacerThatHoldsTheRunSeesItsPointPublished) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours{1};
  sharedscreenoptions options;
  options.interval = std::chrono::milliseconds{4};
  options.now = [&now] { return now; };
  auto g = openshared(options);
  screenreader reader;
  std::string why;
  ASSERT_TRUE(reader.open(path, &why)) << why;
  EXPECT_EQ(askedof(*g), PACERUN);

  struct requestcase {
    std::uint32_t sent;
    std::chrono::milliseconds waited;  // from the point to the pacer's question
    bool publishes;                    // the picture of the point is out
  } cases[] = {
      {PACEPAUSE, std::chrono::milliseconds{0}, true},       // held: at once
      {PACERUN, std::chrono::milliseconds{1}, false},        // a short wait shows the point before
      {PACERUN, std::chrono::milliseconds{5}, true},         // a longer one shows this point
      {PACEFULLSPEED, std::chrono::milliseconds{1}, false},  // no wait at all
  };
  std::uint8_t colour = 1;
  for (const auto& c : cases) {
    ASSERT_TRUE(reader.sendrequest(c.sent, &why)) << why;
    EXPECT_EQ(reader.request(), c.sent);
    setrgbpalette(*g, 1, 2, 3, static_cast<std::int16_t>(colour));
    drawprogress(*g, progresspoint::rendercolumn);  // published: the palette changed
    putpixel(*g, 5, 5, colour);
    drawprogress(*g, progresspoint::rendercolumn);  // too soon to publish again
    now += c.waited;
    EXPECT_EQ(askedof(*g), c.sent);
    screensnapshot s;
    ASSERT_TRUE(reader.snapshot(s));
    EXPECT_EQ(s.pixels[5 * SCREENWIDTH + 5] == colour, c.publishes) << "request " << c.sent << ", waited "
                                                                       << c.waited.count() << " ms";
    ++colour;
  }

  // Held at one point, the pacer asks again and again: the file stays still.
  ASSERT_TRUE(reader.sendrequest(PACEPAUSE, &why)) << why;
  putpixel(*g, 6, 6, 1);
  drawprogress(*g, progresspoint::rendercolumn);
  EXPECT_EQ(askedof(*g), PACEPAUSE);
  const std::uint64_t held = reader.generation();
  for (int poll = 0; poll < 3; ++poll) {
    now += std::chrono::milliseconds{20};
    EXPECT_EQ(askedof(*g), PACEPAUSE);
  }
  EXPECT_EQ(reader.generation(), held) << "nothing new to publish while held";

  // A request that is none of the three is taken as run.
  ASSERT_TRUE(reader.sendrequest(77, &why)) << why;
  EXPECT_EQ(askedof(*g), PACERUN);

  ASSERT_TRUE(reader.sendrequest(PACEPAUSE, &why)) << why;
  g.reset();
  auto next = openshared();
  EXPECT_EQ(askedof(*next), PACERUN) << "a new writer starts without an old pause";
}

TEST_F(ScreenFile, WriterTakesOnlyANewAnEmptyOrAScreenFileAndLeavesAnythingElseAsItWas) {
  std::mt19937 random(5);
  std::string document(2 << 20, '\0');
  for (char& c : document) c = static_cast<char>(random());
  std::string version1 = std::string("ZQSCREEN") + std::string("\x01\0\0\0", 4) + std::string(790516, '\0');
  struct takecase {
    const char* what;
    std::function<void(const std::string&)> make;
    bool taken;
  } cases[] = {
      {"nothing there", [](const std::string&) {}, true},
      {"an empty file", [](const std::string& p) { writebytes(p, ""); }, true},
      {"a screen file of format 1", [&](const std::string& p) { writebytes(p, version1); }, true},
      {"a document", [&](const std::string& p) { writebytes(p, document); }, false},
      {"a few bytes of the magic", [](const std::string& p) { writebytes(p, "ZQSCR"); }, false},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, false},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(path);
    c.make(path);
    const bool existed = fs::exists(fs::symlink_status(path));
    const bool regular = fs::is_regular_file(fs::symlink_status(path));
    const std::string before = regular ? testkit::readtext(path) : "";
    std::string why;
    auto store = makesharedscreen(path, &why);
    EXPECT_EQ(store != nullptr, c.taken) << c.what << ": " << why;
    if (c.taken) continue;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_EQ(why.find('\n'), std::string::npos) << c.what;
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), existed) << c.what;
    if (regular) {
      EXPECT_EQ(testkit::readtext(path), before) << c.what << " left byte for byte";
    }
  }
  fs::remove_all(path);
}

// A file that another user made is never taken, wherever it is: in a
// sticky world-writable directory such as /tmp, where that user could
// plant it for a run of root's to take (and then hold the run through its
// request word), or anywhere else. It is left as it was, owner, mode and
// bytes; given to this user, the same file is taken.
TEST_F(ScreenFile, WriterRefusesAFileOfAnotherUserAndLeavesItAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody to own the planted files";
  const std::string shared = scratch.str() + "/shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  openshared().reset();
  const std::string screen = testkit::readtext(path);  // a screen file a writer left
  struct planted {
    const char* what;
    std::string name;
    const std::string& bytes;
  } cases[] = {
      {"an empty file in a sticky world-writable directory", shared + "/screen", ""},
      {"a screen file in a sticky world-writable directory", shared + "/screen", screen},
      {"an empty file elsewhere", scratch.str() + "/planted", ""},
      {"a screen file elsewhere", scratch.str() + "/planted", screen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writebytes(c.name, c.bytes);
    ASSERT_EQ(chown(c.name.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << std::strerror(errno);
    ASSERT_EQ(chmod(c.name.c_str(), 0666), 0);
    std::string why;
    EXPECT_FALSE(makesharedscreen(c.name, &why));
    EXPECT_EQ(why, "owned by another user (left as it was)");
    struct stat st {};
    ASSERT_EQ(stat(c.name.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_TRUE(testkit::readtext(c.name) == c.bytes) << "left byte for byte";
    ASSERT_EQ(chown(c.name.c_str(), geteuid(), getegid()), 0);
    EXPECT_TRUE(makesharedscreen(c.name, &why)) << "this user's own: " << why;
    fs::remove(c.name);
  }
}

// A disk with no block left: the file takes its new size, which costs no
// blocks, and the reservation fails with ENOSPC, as the system's does on a
// full disk.
class fulldisk final : public screenfilespace {
 public:
  bool reserve(const screenfilehandle& file, std::uint64_t bytes, std::string* why) override {
    ++asked;
    if (!file.resize(bytes)) ADD_FAILURE() << "the file cannot take its size";
    *why = std::strerror(ENOSPC);
    return false;
  }
  int asked = 0;
};

// A full disk at set-up: nothing this program made is left behind, and an
// earlier screen file keeps its size and bytes.
TEST_F(ScreenFile, FullDiskAtSetUpLeavesNoFileAndAnEarlierScreenAsItWas) {
  fulldisk full;
  sharedscreenoptions options;
  options.space = &full;
  std::string why;
  EXPECT_FALSE(makesharedscreen(path, &why, options));
  EXPECT_NE(why.find("space"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(path)) << "the file it created is removed";

  const std::string version1 = std::string("ZQSCREEN") + std::string("\x01\0\0\0", 4) + std::string(790516, '\7');
  writebytes(path, version1);
  EXPECT_FALSE(makesharedscreen(path, &why, options));
  EXPECT_NE(why.find("space"), std::string::npos) << why;
  EXPECT_EQ(testkit::readtext(path), version1) << "an earlier screen file keeps its size and bytes";
  EXPECT_EQ(full.asked, 2) << "both set-ups reached the reservation";
}

// Hostile and unlucky headers, each in a file of two finished frames whose
// writer has ended: what a reader makes of the live screen and of each
// frame-end screen, and whether it finds a writer there. A writer "there"
// is one holding the writer's locks on the file, as a paused writer does;
// one that was killed holds none, whatever process id its header names.
TEST_F(ScreenFile, HostileHeadersAreToldApartFromAWriterInTheMiddleOfAPublication) {
  auto g = openshared(seldom());
  drawpattern(*g);
  drawprogress(*g, progresspoint::frameend);
  drawpattern(*g, 1);
  drawprogress(*g, progresspoint::frameend);
  g.reset();
  const std::string good = testkit::readtext(path);
  // A killed writer leaves the state at drawing; in the middle of a
  // publication, the generation odd.
  const auto killed = [](std::string& b) { b[24] = 1; };
  const auto torn = [killed](std::string& b) { killed(b), b[32] |= 1; };
  const auto slot = [](int k, std::size_t field) { return slotat(k) + field; };
  constexpr auto bound = std::chrono::milliseconds{50};  // for a writer stopped inside a publication

  struct hostile {
    const char* what;
    std::function<void(std::string&)> spoil;
    bool writerthere;
    screencopy live;
    const char* says;  // how the reason starts
    bool frames[2];    // frame-end screens 0 and 1 taken as whole
  } cases[] = {
      {"as the writer left it", [](std::string&) {}, false, screencopy::whole, "", {true, true}},
      {"odd generation, writer killed", torn, false, screencopy::torn,
       "its writer ended in the middle of a publication", {true, true}},
      {"odd generation, killed while it marked the end", [](std::string& b) { b[32] |= 1; }, false,
       screencopy::torn, "its writer ended in the middle of a publication", {true, true}},
      {"odd generation, writer there but stopped", torn, true, screencopy::torn,
       "its writer stayed in the middle of a publication for 50 ms", {true, true}},
      {"even generation, writer there and paused", killed, true, screencopy::whole, "", {true, true}},
      {"killed, its process id now this live process's",
       [killed](std::string& b) { killed(b), b[32] |= 1, putle32(reinterpret_cast<std::uint8_t*>(&b[28]), getpid()); },
       false, screencopy::torn, "its writer ended in the middle of a publication", {true, true}},
      {"magic", [](std::string& b) { b[0] = 'X'; }, false, screencopy::none, "not a zoomqt screen file", {}},
      {"empty file", [](std::string& b) { b.clear(); }, false, screencopy::none, "not a zoomqt screen file", {}},
      {"format 1", [](std::string& b) { b[8] = 1; }, false, screencopy::none,
       "screen file format 1 is not supported, this reader needs 2", {}},
      {"format 3", [](std::string& b) { b[8] = 3; }, false, screencopy::none,
       "screen file format 3 is not supported", {}},
      {"format 2 written big-endian", [](std::string& b) { b[8] = 0, b[11] = 2; }, false, screencopy::none,
       "screen file format 33554432", {}},
      {"pixel offset", [](std::string& b) { b[13] ^= 1; }, false, screencopy::none, "damaged", {}},
      {"width", [](std::string& b) { b[17] ^= 1; }, false, screencopy::none, "damaged", {}},
      {"height", [](std::string& b) { b[21] ^= 1; }, false, screencopy::none, "damaged", {}},
      {"slot offset", [](std::string& b) { b[812] ^= 4; }, false, screencopy::none, "damaged", {}},
      {"slot size", [](std::string& b) { b[816 + 2] ^= 1; }, false, screencopy::none, "damaged", {}},
      {"slot count", [](std::string& b) { b[820] = FRAMECOUNT + 1; }, false, screencopy::none, "damaged", {}},
      {"finished frames above the frame count", [](std::string& b) { b[808] = FRAMECOUNT + 1; }, false,
       screencopy::none, "damaged", {}},
      {"palette red 64", [](std::string& b) { b[40 + 3 * 9] = 64; }, false, screencopy::none,
       "damaged: palette entry 9", {}},
      {"palette blue 255", [](std::string& b) { b[40 + 3 * 255 + 2] = '\xff'; }, false, screencopy::none,
       "damaged: palette entry 255", {}},
      {"slot 0 stamped by another run", [&](std::string& b) { b[slot(0, screenfield::slotstamp)] ^= 2; }, false,
       screencopy::whole, "", {false, true}},
      {"slot 1 being written (stamp 0)",
       [&](std::string& b) { std::fill_n(&b[slot(1, screenfield::slotstamp)], 8, '\0'); }, false,
       screencopy::whole, "", {true, false}},
      {"slot 1 palette out of range", [&](std::string& b) { b[slot(1, screenfield::slotpalette) + 7] = 64; }, false,
       screencopy::whole, "", {true, false}},
      {"one byte short", [](std::string& b) { b.pop_back(); }, false, screencopy::none, "cut short", {}},
      {"only the header's start", [](std::string& b) { b.resize(100); }, false, screencopy::none, "cut short", {}},
      {"only the magic and version", [](std::string& b) { b.resize(12); }, false, screencopy::none, "cut short", {}},
      {"only the header", [](std::string& b) { b.resize(4096); }, false, screencopy::none, "cut short", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    c.spoil(bad);
    writebytes(path, bad);
    screenfilehandle writer;  // the writer's locks, and nothing written
    std::string why;
    bool created = false;
    if (c.writerthere) {
      ASSERT_TRUE(writer.openwriter(path, &created, &why)) << why;
    }
    screensnapshot s;
    why.clear();
    EXPECT_EQ(readscreenfile(path, s, &why, bound), c.live);
    EXPECT_TRUE(startswith(why, c.says)) << why;
    if (c.live == screencopy::none) continue;
    EXPECT_EQ(s.pixels[SCREENWIDTH + 1], static_cast<std::uint8_t>(7 + 13 + 1)) << "the copy is the file's";
    screenreader reader;
    ASSERT_TRUE(reader.open(path, &why)) << why;
    EXPECT_EQ(reader.writerpresent(), c.writerthere);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(reader.framesnapshot(k, s), c.frames[k]) << "frame " << k;
    EXPECT_EQ(testkit::readtext(path), bad) << "a reader writes nothing";
  }
  const std::string dir = fs::path(path).parent_path().string();
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  struct notafile {
    std::string name;
    const char* says;
  } others[] = {{dir + "/missing", "No such file"}, {dir, "not a regular file"}, {dir + "/fifo", "not a regular file"}};
  for (const auto& o : others) {
    screenreader reader;
    std::string why;
    EXPECT_FALSE(reader.open(o.name, &why)) << o.name;  // a FIFO without a writer would block a plain open
    EXPECT_TRUE(startswith(why, o.says)) << o.name << ": " << why;
  }
}

TEST_F(ScreenFile, ReaderOfAFileCutShortUnderItSaysSo) {
  auto g = openshared();
  drawpattern(*g);
  drawprogress(*g, progresspoint::frameend);
  g.reset();
  const std::string whole = testkit::readtext(path);
  for (const std::uintmax_t size : {std::uintmax_t{0}, std::uintmax_t{1000}, std::uintmax_t{SCREENFILESIZE - 1}}) {
    writebytes(path, whole);
    ASSERT_EQ(fs::file_size(path), SCREENFILESIZE);
    screenreader reader;
    std::string why;
    ASSERT_TRUE(reader.open(path, &why)) << why;
    const std::uint64_t generation = reader.generation();
    screensnapshot s;
    ASSERT_TRUE(reader.snapshot(s));
    truncateto(path, size);
    EXPECT_FALSE(reader.snapshot(s)) << size;
    EXPECT_TRUE(reader.failed()) << size;
    EXPECT_TRUE(startswith(reader.failure(), "cut short")) << size << ": " << reader.failure();
    EXPECT_EQ(reader.generation(), generation) << "the last value known";
    EXPECT_EQ(reader.state(), SCREENENDED) << "the last value known";
    EXPECT_FALSE(reader.framesnapshot(0, s));
    EXPECT_FALSE(reader.sendrequest(PACEPAUSE, &why));
    EXPECT_TRUE(startswith(why, "cut short")) << why;
    EXPECT_EQ(fs::file_size(path), size) << "a request never lengthens the file";
  }
  // A file cut short and grown back has a hole where its header was.
  truncateto(path, 0);
  truncateto(path, SCREENFILESIZE);
  screensnapshot s;
  std::string why;
  EXPECT_EQ(readscreenfile(path, s, &why), screencopy::none);
}

TEST_F(ScreenFile, WriterWhoseFileIsCutShortGoesOnWithoutItAndSaysSoOnce) {
  struct cutcase {
    const char* what;
    std::uintmax_t size;
    bool growback;  // cut while the writer wrote past the new end
  } cases[] = {{"cut to nothing", 0, false}, {"cut in the slots", 2000000, false}, {"cut and grown back", 0, true}};
  for (const auto& c : cases) {
    fs::remove_all(path);
    auto g = openshared();
    drawpattern(*g);
    drawprogress(*g, progresspoint::frameend);
    truncateto(path, c.size);
    if (c.growback) truncateto(path, SCREENFILESIZE);
    const std::string left = testkit::readtext(path);
    ::testing::internal::CaptureStderr();
    for (int k = 1; k < 5; ++k) {
      drawpattern(*g, k);
      drawprogress(*g, progresspoint::rendercolumn);
      drawprogress(*g, progresspoint::frameend);
      EXPECT_EQ(askedof(*g), PACERUN) << c.what;
    }
    const std::vector<std::uint8_t> drawn(g->pixels, g->pixels + SCREENPIXELCOUNT);
    g.reset();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "zoomqt: screen file " + path + " was cut short; the run goes on without it\n") << c.what;
    EXPECT_EQ(testkit::readtext(path), left) << c.what << ": the file is never touched again";
    EXPECT_EQ(drawn[SCREENWIDTH + 1], static_cast<std::uint8_t>(7 + 13 + 4)) << "the run's own screen goes on";
  }
}

// Only the programs that draw a run read the variable; their set-up puts the
// screen in the named file, or refuses a file held by another writer.
TEST(ScreenVariable, TheRunsSetUpPutsTheScreenInTheNamedFileOrRefusesIt) {
  const testkit::tempdir place;
  const std::string dir = place.str();
  const std::string path = dir + "/screen";
  std::string why;
  auto holder = makesharedscreen(path, &why);
  ASSERT_TRUE(holder) << why;
  setenv(SCREENVARIABLE, path.c_str(), 1);
  runsettings settings;
  ASSERT_TRUE(readrunsettings(settings, &why)) << why;
  EXPECT_EQ(settings.screenfile, path);
  {
    zoomrun run;
    EXPECT_FALSE(preparescreen(run, settings, &why)) << "the file is held by another writer";
    EXPECT_EQ(why, "screen file " + path + ": in use by another program");
  }

  // A screen of the graphics layer alone never looks at the variable.
  graphics scratch;
  openscreen(scratch);
  ASSERT_TRUE(scratch.open) << "a scratch screen opens though the file is held";
  putpixel(scratch, 1, 1, 99);

  holder.reset();
  zoomrun run;
  ASSERT_TRUE(preparescreen(run, settings, &why)) << why;
  unsetenv(SCREENVARIABLE);
  ASSERT_NE(run.screen.watcher, nullptr);
  EXPECT_EQ(run.screen.watcher, run.screen.store->publisher()) << "the store publishes at the run's points";
  openscreen(run.screen);
  ASSERT_TRUE(run.screen.open);
  putpixel(run.screen, 1, 1, 42);
  drawprogress(run.screen, progresspoint::frameend);
  screensnapshot s;
  ASSERT_EQ(readscreenfile(path, s, &why), screencopy::whole) << why;
  EXPECT_EQ(s.pixels[SCREENWIDTH + 1], 42);
}

// The screen file must not be one of the files the run writes, under any
// name; the files are left as they were.
TEST(ScreenVariable, AnOutputFileIsRefusedAsTheScreenFile) {
  const testkit::tempdir place;
  const std::string dir = place.str();
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  writebytes("ZOOMQT.005", "stream");
  fs::create_hard_link("ZOOMQT.005", "linked");
  fs::create_symlink("ZOOMQT.005", "pointer");
  for (const std::string& name : std::vector<std::string>{"ZOOMQT.005", "./ZOOMQT.006", dir + "/ZOOMQT.007", "linked", "pointer",
                                 "../" + fs::path(dir).filename().string() + "/ZOOMQT.005", "ZOOMQT.journal"}) {
    runsettings settings;
    settings.screenfile = name;
    zoomrun run;
    std::string why;
    EXPECT_FALSE(preparescreen(run, settings, &why)) << name;
    EXPECT_EQ(why, "screen file " + name + ": is one of the run's output files") << name;
  }
  EXPECT_EQ(testkit::readtext("ZOOMQT.005"), "stream");
  EXPECT_FALSE(fs::exists("ZOOMQT.006"));
  EXPECT_FALSE(fs::exists("ZOOMQT.007"));
  runsettings elsewhere;
  elsewhere.screenfile = "ZOOMQT.008";
  zoomrun run;
  std::string why;
  EXPECT_TRUE(preparescreen(run, elsewhere, &why)) << why;
  fs::current_path(before);
}

}  // namespace
}  // namespace zoomqt
