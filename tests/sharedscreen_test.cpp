// The screen file: what the writer puts there is what a reader finds, the
// header says what it is, and a second writer cannot take it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/programrun.h"
#include "display/graphics.h"
#include "display/screenreader.h"
#include "display/sharedscreen.h"
#include "runprogram.h"

namespace zoomqt {
namespace {

class ScreenFile : public ::testing::Test {
 protected:
  void SetUp() override { path = testkit::freshdirectory("screenfile") + "/screen"; }
  void TearDown() override { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); }

  // A screen opened on the shared store at path.
  std::unique_ptr<graphics> openshared() {
    auto g = std::make_unique<graphics>();
    std::string why;
    g->store = makesharedscreen(path, &why);
    EXPECT_TRUE(g->store) << why;
    std::int16_t driver = DETECT, mode = 0;
    installuserdriver(*g, "Svga256", [] { return std::int16_t{4}; });
    initgraph(*g, &driver, &mode, "");
    EXPECT_TRUE(g->open);
    return g;
  }

  // Draws a picture touching every value and every palette component.
  static void drawpattern(graphics& g) {
    for (std::int16_t k = 0; k < 256; ++k)
      setrgbpalette(g, k, static_cast<std::int16_t>(k % 64), static_cast<std::int16_t>((k / 4) % 64),
                    static_cast<std::int16_t>((255 - k) % 64));
    for (std::int16_t y = 0; y < SCREENHEIGHT; ++y)
      for (std::int16_t x = 0; x < SCREENWIDTH; ++x) putpixel(g, x, y, static_cast<std::uint8_t>(x * 7 + y * 13));
  }

  std::string path;
};

TEST_F(ScreenFile, ReaderSeesWhatTheWriterDrewAndTheHeaderDescribesIt) {
  auto g = openshared();
  drawpattern(*g);
  screensnapshot s;
  std::string why;
  ASSERT_TRUE(readscreenfile(path, s, &why)) << why;
  EXPECT_EQ(s.state, SCREENDRAWING);
  EXPECT_EQ(s.writerpid, getpid());
  EXPECT_TRUE(std::equal(s.pixels.begin(), s.pixels.end(), g->pixels));
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(s.palette[k].red, g->palette[k].red) << k;
    EXPECT_EQ(s.palette[k].green, g->palette[k].green) << k;
    EXPECT_EQ(s.palette[k].blue, g->palette[k].blue) << k;
  }

  // The fixed layout, byte by byte as a program in another language reads it.
  const std::string bytes = testkit::readtext(path);
  ASSERT_EQ(bytes.size(), SCREENFILESIZE);
  auto word = [&](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  EXPECT_EQ(bytes.substr(0, 8), "ZQSCREEN");
  EXPECT_EQ(word(8), 1u);
  EXPECT_EQ(word(12), 4096u);
  EXPECT_EQ(word(16), 1024u);
  EXPECT_EQ(word(20), 768u);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[40 + 3 * 5 + 0]), g->palette[5].red);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[40 + 3 * 5 + 2]), g->palette[5].blue);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[4096 + 3 * SCREENWIDTH + 2]), getpixel(*g, 2, 3));
}

TEST_F(ScreenFile, EachChangeMovesTheGenerationAndTheEndIsMarked) {
  auto g = openshared();
  screenreader reader;
  std::string why;
  ASSERT_TRUE(reader.open(path, &why)) << why;
  const std::uint64_t before = reader.generation();
  setrgbpalette(*g, 7, 1, 2, 3);
  EXPECT_EQ(reader.generation(), before + 1);
  g->store->changed();
  EXPECT_EQ(reader.generation(), before + 2);
  putpixel(*g, 10, 20, 99);
  EXPECT_EQ(reader.state(), SCREENDRAWING);
  g.reset();  // the program ends
  EXPECT_EQ(reader.state(), SCREENENDED);
  EXPECT_GT(reader.generation(), before + 2);
  screensnapshot s;
  reader.snapshot(s);
  EXPECT_EQ(s.pixels[20 * SCREENWIDTH + 10], 99);
  EXPECT_EQ(s.palette[7].green, 2);
}

TEST_F(ScreenFile, GenerationNeverGoesBackAcrossWriters) {
  auto g = openshared();
  drawpattern(*g);
  screenreader reader;
  std::string why;
  ASSERT_TRUE(reader.open(path, &why)) << why;
  g.reset();
  const std::uint64_t ended = reader.generation();
  EXPECT_GT(ended, 256u) << "each palette entry set moved it";
  std::string reason;
  auto next = makesharedscreen(path, &reason);
  ASSERT_TRUE(next) << reason;
  EXPECT_GT(reader.generation(), ended);
  EXPECT_EQ(reader.state(), SCREENDRAWING);
}

TEST_F(ScreenFile, LastStateStaysInTheFileAfterTheWriterEnds) {
  auto g = openshared();
  drawpattern(*g);
  const std::vector<std::uint8_t> drawn(g->pixels, g->pixels + SCREENWIDTH * SCREENHEIGHT);
  g.reset();
  screensnapshot s;
  std::string why;
  ASSERT_TRUE(readscreenfile(path, s, &why)) << why;
  EXPECT_EQ(s.state, SCREENENDED);
  EXPECT_EQ(s.pixels, drawn);
}

TEST_F(ScreenFile, SecondWriterIsRefusedAndTouchesNothing) {
  auto g = openshared();
  drawpattern(*g);
  const std::string before = testkit::readtext(path);
  std::string why;
  EXPECT_FALSE(makesharedscreen(path, &why));
  EXPECT_EQ(why, "in use by another program");
  EXPECT_EQ(testkit::readtext(path), before);
  g.reset();
  EXPECT_TRUE(makesharedscreen(path, &why)) << "the lock is released when the writer ends";
}

TEST_F(ScreenFile, ReaderRefusesWhatIsNotAScreenFile) {
  auto g = openshared();
  g.reset();
  const std::string good = testkit::readtext(path);
  struct corruption {
    const char* what;
    std::size_t at;  // byte changed, or the length kept when cut
    bool cut;
  } cases[] = {
      {"magic", 0, false},  {"version", 8, false}, {"pixel offset", 12, false}, {"width", 16, false},
      {"height", 20, false}, {"short file", SCREENFILESIZE - 1, true}, {"empty file", 0, true},
  };
  for (const auto& c : cases) {
    std::string bad = c.cut ? good.substr(0, c.at) : good;
    if (!c.cut) bad[c.at] = static_cast<char>(bad[c.at] ^ 0x40);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
    screenreader reader;
    std::string why;
    EXPECT_FALSE(reader.open(path, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  screenreader reader;
  std::string why;
  EXPECT_FALSE(reader.open(path + ".missing", &why));
  EXPECT_FALSE(reader.open(std::filesystem::path(path).parent_path().string(), &why)) << "a directory";
}

// Only the programs that draw a run read the variable; their set-up puts the
// screen in the named file, or refuses a file held by another writer.
TEST(ScreenVariable, TheRunsSetUpPutsTheScreenInTheNamedFileOrRefusesIt) {
  const std::string dir = testkit::freshdirectory("variable");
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
  std::int16_t driver = DETECT, mode = 0;
  installuserdriver(scratch, "Svga256", [] { return std::int16_t{4}; });
  initgraph(scratch, &driver, &mode, "");
  ASSERT_TRUE(scratch.open) << "a scratch screen opens though the file is held";
  putpixel(scratch, 1, 1, 99);

  holder.reset();
  zoomrun run;
  ASSERT_TRUE(preparescreen(run, settings, &why)) << why;
  unsetenv(SCREENVARIABLE);
  installuserdriver(run.screen, "Svga256", [] { return std::int16_t{4}; });
  driver = DETECT;
  initgraph(run.screen, &driver, &mode, "");
  ASSERT_TRUE(run.screen.open);
  putpixel(run.screen, 1, 1, 42);
  screensnapshot s;
  ASSERT_TRUE(readscreenfile(path, s, &why)) << why;
  EXPECT_EQ(s.pixels[SCREENWIDTH + 1], 42);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zoomqt
