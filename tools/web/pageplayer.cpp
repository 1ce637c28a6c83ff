// The page's player (web/page.js): zoomqt-view's own state machine
// (view/viewerstate.h) deciding what each key does, which screen is shown
// and what the status says, and its legend (view/legend.h) laid over the
// picture, so that the page and the viewer follow one set of rules. The
// page's script hands in what the run does and the keys; it shows what
// this answers. The pictures are painted here as the window and the PNGs
// show them: each palette component widened by expandcomponent, and
// averaged down as the window does where the page has less room.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "display/rgb8.h"
#include "view/downscale.h"
#include "view/legend.h"
#include "view/viewerstate.h"

namespace zoomqt {

namespace {

struct keyname {
  const char* name;
  viewerkey key;
};

// The script's names for the keys (web/page.js).
constexpr keyname KEYS[] = {
    {"space", viewerkey::space},     {"enter", viewerkey::enter},           {"previous", viewerkey::previous},
    {"next", viewerkey::next},       {"first", viewerkey::first},           {"last", viewerkey::last},
    {"digit", viewerkey::digit},     {"fullscreen", viewerkey::fullscreen}, {"escape", viewerkey::escape},
    {"legend", viewerkey::legend},   {"screenshot", viewerkey::screenshot},
};

struct phasename {
  const char* name;
  runphase phase;
};

constexpr phasename PHASES[] = {
    {"starting", runphase::starting},
    {"drawing", runphase::drawing},
    {"ended", runphase::ended},
    {"writergone", runphase::writergone},
};

}  // namespace

// One page's player: the state, what the run does, and the picture's
// buffers the script fills and reads.
struct pageplayer {
  explicit pageplayer(viewerchoices choices) : state(choices) {}
  viewerstate state;
  runview run;
  std::string said;  // the last text handed out
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t{SCREENWIDTH} * SCREENHEIGHT, 0);
  std::array<rgb, 256> palette{};
  std::vector<std::uint8_t> shown = std::vector<std::uint8_t>(pixels.size(), 0);
  std::vector<std::uint32_t> rgba = std::vector<std::uint32_t>(pixels.size(), 0);
  std::vector<std::uint32_t> smaller;
  screenlayer legend = legendlayer();
};

}  // namespace zoomqt

using zoomqt::pageplayer;

extern "C" {

// A player whose replay lasts replaypace seconds for all 44 screens, and
// that opens at frame start (0..43) once it is finished (-1: none).
EMSCRIPTEN_KEEPALIVE pageplayer* zoomqtplayernew(double replaypace, int start) {
  zoomqt::viewerchoices choices;
  choices.replaypace = replaypace;
  if (start >= 0) choices.start = start;
  return new pageplayer(choices);
}

EMSCRIPTEN_KEEPALIVE void zoomqtplayerfree(pageplayer* p) { delete p; }

// What the run does: its phase by name, the frame-end screens there are,
// the request it was last sent, and its exit status once ended (-1: none).
EMSCRIPTEN_KEEPALIVE void zoomqtplayerrun(pageplayer* p, const char* phase, int finished, int request, int status) {
  for (const auto& n : zoomqt::PHASES)
    if (std::strcmp(n.name, phase) == 0) p->run.phase = n.phase;
  p->run.finished = finished;
  p->run.request = static_cast<std::uint32_t>(request);
  p->run.exitstatus = status >= 0 ? std::optional<int>(status) : std::nullopt;
}

// A key by its name (digit: 0..9 for "digit"); answers the request to send
// the run, or -1 for none. An unknown name does nothing.
EMSCRIPTEN_KEEPALIVE int zoomqtplayerpress(pageplayer* p, const char* name, int digit) {
  for (const auto& k : zoomqt::KEYS) {
    if (std::strcmp(k.name, name) != 0) continue;
    const auto request = p->state.press({k.key, digit}, p->run, zoomqt::viewerclock::now());
    return request ? static_cast<int>(*request) : -1;
  }
  return -1;
}

// Time moves on: a replay's next screen, a --start frame once finished.
EMSCRIPTEN_KEEPALIVE void zoomqtplayerfollow(pageplayer* p) { p->state.follow(p->run, zoomqt::viewerclock::now()); }

// The frame (0..43) whose end screen is shown, or -1 for the live screen.
EMSCRIPTEN_KEEPALIVE int zoomqtplayerstepped(pageplayer* p) { return p->state.stepped().value_or(-1); }

// Bit 0 full screen, bit 1 the legend's labels, bit 2 a replay moving on.
EMSCRIPTEN_KEEPALIVE int zoomqtplayerflags(pageplayer* p) {
  return (p->state.fullscreen() ? 1 : 0) | (p->state.legend() ? 2 : 0) | (p->state.replaying() ? 4 : 0);
}

// "frame 12 of 44, paused", as the viewer's title begins.
EMSCRIPTEN_KEEPALIVE const char* zoomqtplayerstatus(pageplayer* p) {
  p->said = p->state.status(p->run);
  return p->said.c_str();
}

// Where the script puts the screen to paint: 1024 x 768 palette indices,
// and 256 palette entries of red, green and blue, 0..63 each.
EMSCRIPTEN_KEEPALIVE std::uint8_t* zoomqtplayerpixels(pageplayer* p) { return p->pixels.data(); }
EMSCRIPTEN_KEEPALIVE std::uint8_t* zoomqtplayerpalette(pageplayer* p) {
  static_assert(sizeof(zoomqt::rgb) == 3);
  return &p->palette[0].red;
}

// The screen as red, green, blue and alpha bytes a pixel, for a canvas of
// width x height: the screen's own size, or smaller, averaged down as the
// viewer's window does (view/downscale.h); with the legend's labels over
// it when legend is set.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* zoomqtplayerpaint(pageplayer* p, int legend, int width, int height) {
  p->shown = p->pixels;
  if (legend) zoomqt::layover(p->legend, p->palette, p->shown);
  // Bytes red, green, blue, alpha in memory (WebAssembly is little-endian).
  std::uint32_t colour[256];
  for (int i = 0; i < 256; ++i) {
    const zoomqt::rgb c = p->palette[i];
    colour[i] = 0xff000000u | std::uint32_t{zoomqt::expandcomponent(c.blue)} << 16 |
                std::uint32_t{zoomqt::expandcomponent(c.green)} << 8 | zoomqt::expandcomponent(c.red);
  }
  for (std::size_t i = 0; i < p->shown.size(); ++i) p->rgba[i] = colour[p->shown[i]];
  width = std::clamp(width, 1, zoomqt::SCREENWIDTH);
  height = std::clamp(height, 1, zoomqt::SCREENHEIGHT);
  if (width == zoomqt::SCREENWIDTH && height == zoomqt::SCREENHEIGHT) return p->rgba.data();
  // The average is taken channel by channel, whichever byte holds which.
  p->smaller = zoomqt::boxdownscale(p->rgba, zoomqt::SCREENWIDTH, zoomqt::SCREENHEIGHT, width, height);
  return p->smaller.data();
}

}  // extern "C"
