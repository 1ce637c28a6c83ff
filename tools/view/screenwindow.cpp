// The live window over SDL2.
#include "view/screenwindow.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "view/argbpalette.h"
#include "view/downscale.h"
#include "view/placement.h"
#include "view/legend.h"

namespace zoomqt {

namespace {

SDL_Rect placement(int w, int h) {
  const screenplace p = placescreen(w, h);
  return {p.left, p.top, p.width, p.height};
}

class sdlwindow final : public screenwindow {
 public:
  ~sdlwindow() override {
    if (small) SDL_DestroyTexture(small);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  bool create(std::string* why) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Rect usable{0, 0, SCREENWIDTH, SCREENHEIGHT};
    SDL_GetDisplayUsableBounds(0, &usable);
    const SDL_Rect size = placement(usable.w, usable.h);
    window = SDL_CreateWindow("zoomqt-view", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer)
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREENWIDTH,
                                  SCREENHEIGHT);
    if (!texture) {
      *why = SDL_GetError();
      return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode{};
    const int rate = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    frameticks = 1000u / static_cast<Uint32>(rate);
    return true;
  }

  bool show(const windowview& view, std::vector<keypress>& keys) override {
    if (view.title != shown) {
      SDL_SetWindowTitle(window, view.title.c_str());
      shown = view.title;
    }
    setfullscreen(view.fullscreen);
    SDL_Event event;
    if (!view.live && SDL_WaitEventTimeout(&event, 250) && !handle(event, keys)) return false;
    while (SDL_PollEvent(&event))
      if (!handle(event, keys)) return false;

    // What is laid over the screen changes only with a key or a moment.
    if (view.corner != cornertext) {
      cornertext = view.corner;
      cornerlayer = cornertext.empty() ? screenlayer{} : textlayer(CORNERX, CORNERY, cornertext);
      exposed = true;
    }
    if (view.legend != legendshown) {
      legendshown = view.legend;
      if (legendshown && legend.empty()) legend = legendlayer();
      exposed = true;
    }
    // Drawing costs the processor the writer runs on: only a picture that
    // changed, or a window that needs it, is drawn again.
    const screensnapshot* screen = view.screen;
    const bool changed = screen && (screen->pixels != lastpixels || !samepalette(screen->palette));
    if (!changed && !exposed) {
      SDL_Delay(frameticks);
      return true;
    }
    exposed = false;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (screen) {
      lastpixels = screen->pixels;
      lastpalette = screen->palette;
      int w = 0, h = 0;
      SDL_GetRendererOutputSize(renderer, &w, &h);
      const SDL_Rect where = placement(w, h);
      if (where.w >= SCREENWIDTH) {
        draw(*screen);
        SDL_RenderCopy(renderer, texture, nullptr, &where);
      } else {
        drawsmall(*screen, where.w, where.h);
        SDL_RenderCopy(renderer, small, nullptr, &where);
      }
    }
    const Uint32 started = SDL_GetTicks();
    SDL_RenderPresent(renderer);
    // Without vsync the loop would spin; pace it to the display's rate.
    if (!vsync) {
      const Uint32 spent = SDL_GetTicks() - started;
      if (spent < frameticks) SDL_Delay(frameticks - spent);
    }
    return true;
  }

 private:
  // Copies width x height pixels, row by row, into a streaming texture.
  static void upload(SDL_Texture* into, const std::uint32_t* pixels, int width, int height) {
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(into, nullptr, &target, &pitch) != 0) return;
    for (int y = 0; y < height; ++y)
      std::copy_n(pixels + std::size_t(width) * y, width,
                  reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target) + std::ptrdiff_t{pitch} * y));
    SDL_UnlockTexture(into);
  }

  // The screen's colours, with what is laid over it: the screen itself is
  // never changed.
  void colour(const screensnapshot& screen) {
    std::uint32_t colours[256];
    argbpalette(screen, colours);
    argb.resize(screen.pixels.size());
    for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = colours[screen.pixels[i]];
    if (!legendshown && cornerlayer.empty()) return;
    const std::uint8_t bright = brightest(screen.palette);
    for (std::size_t i = 0; i < argb.size(); ++i) {
      std::uint8_t index = screen.pixels[i];
      if (legendshown) index = underlayer(index, legend[i], bright);
      if (!cornerlayer.empty()) index = underlayer(index, cornerlayer[i], bright);
      argb[i] = colours[index];
    }
  }

  void draw(const screensnapshot& screen) {
    colour(screen);
    upload(texture, argb.data(), SCREENWIDTH, SCREENHEIGHT);
  }

  // Smaller than the screen: averaged down to the window's size, then shown
  // one to one.
  void drawsmall(const screensnapshot& screen, int w, int h) {
    if (!small || smallwidth != w || smallheight != h) {
      if (small) SDL_DestroyTexture(small);
      small = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      smallwidth = w;
      smallheight = h;
      if (!small) return;
    }
    colour(screen);
    const std::vector<std::uint32_t> reduced = boxdownscale(argb, SCREENWIDTH, SCREENHEIGHT, w, h);
    upload(small, reduced.data(), w, h);
  }

  void setfullscreen(bool wanted) {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (full == wanted) return;
    SDL_SetWindowFullscreen(window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    exposed = true;
  }

  bool samepalette(const std::array<rgb, 256>& palette) const {
    for (std::size_t i = 0; i < palette.size(); ++i)
      if (palette[i].red != lastpalette[i].red || palette[i].green != lastpalette[i].green ||
          palette[i].blue != lastpalette[i].blue)
        return false;
    return true;
  }

  // Every key goes to the caller; stepping repeats while the key is held,
  // the rest acts once a press.
  bool handle(const SDL_Event& event, std::vector<keypress>& keys) {
    if (event.type == SDL_QUIT) return false;
    if (event.type == SDL_WINDOWEVENT) exposed = true;  // shown, exposed, resized: draw again
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
    if (event.type != SDL_KEYDOWN) return true;
    const SDL_Keycode key = event.key.keysym.sym;
    int digit = -1;  // the keypad's 0 comes after its 9
    if (key >= SDLK_0 && key <= SDLK_9) digit = key - SDLK_0;
    else if (key >= SDLK_KP_1 && key <= SDLK_KP_9) digit = key - SDLK_KP_1 + 1;
    else if (key == SDLK_KP_0) digit = 0;
    if (digit >= 0) {
      if (!event.key.repeat) keys.push_back({viewerkey::digit, digit});
      return true;
    }
    struct binding {
      SDL_Keycode key;
      viewerkey what;
      bool repeats;
    } constexpr bindings[] = {
        {SDLK_SPACE, viewerkey::space, false},   {SDLK_RETURN, viewerkey::enter, false},
        {SDLK_KP_ENTER, viewerkey::enter, false}, {SDLK_LEFT, viewerkey::previous, true},
        {SDLK_COMMA, viewerkey::previous, true}, {SDLK_RIGHT, viewerkey::next, true},
        {SDLK_PERIOD, viewerkey::next, true},    {SDLK_HOME, viewerkey::first, false},
        {SDLK_END, viewerkey::last, false},      {SDLK_f, viewerkey::fullscreen, false},
        {SDLK_ESCAPE, viewerkey::escape, false}, {SDLK_q, viewerkey::quit, false},
        {SDLK_s, viewerkey::screenshot, false},  {SDLK_l, viewerkey::legend, false},
    };
    for (const binding& b : bindings)
      if (b.key == key && (b.repeats || !event.key.repeat)) keys.push_back({b.what, 0});
    return true;
  }

  // Where the status line goes: the screen's bottom left corner, below the
  // panes, where the system never draws.
  static constexpr std::int16_t CORNERX = 4, CORNERY = SCREENHEIGHT - 12;

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Texture* small = nullptr;  // the averaged-down picture, at the window's size
  int smallwidth = 0, smallheight = 0;
  std::vector<std::uint32_t> argb;
  bool vsync = false;
  bool exposed = true;
  std::vector<std::uint8_t> lastpixels;
  std::array<rgb, 256> lastpalette{};
  Uint32 frameticks = 16;
  std::string shown;
  bool legendshown = false;
  screenlayer legend;  // made when first shown
  std::string cornertext;
  screenlayer cornerlayer;  // empty while no status is shown
};

}  // namespace

namespace {

std::string variable(const char* name) {
  const char* value = SDL_getenv(name);
  return value ? value : "";
}

}  // namespace

std::unique_ptr<screenwindow> screenwindow::open(std::string* why) {
  // The viewer takes its signals itself (it removes its screen file first).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL tries its drivers in turn, and a driver tried without a display to
  // go to may complain on standard error first (Wayland's of
  // XDG_RUNTIME_DIR): only the drivers whose display the environment names
  // are tried, in SDL's order, unless SDL_VIDEODRIVER chooses.
  std::string tried = variable("SDL_VIDEODRIVER");
  if (!tried.empty()) {
    tried = "SDL_VIDEODRIVER=" + tried;
  } else {
    const std::string x = variable("DISPLAY"), wayland = variable("WAYLAND_DISPLAY");
    const bool waylandreachable = !wayland.empty() && (wayland[0] == '/' || !variable("XDG_RUNTIME_DIR").empty());
    std::string drivers;
    if (!x.empty()) {
      drivers = "x11";
      tried = "DISPLAY=" + x;
    }
    if (waylandreachable) {
      drivers += drivers.empty() ? "wayland" : ",wayland";
      tried += (tried.empty() ? "WAYLAND_DISPLAY=" : " or WAYLAND_DISPLAY=") + wayland;
    }
    if (drivers.empty()) {
      *why = wayland.empty() ? "no display: DISPLAY and WAYLAND_DISPLAY are not set"
                             : "no display: DISPLAY is not set, and WAYLAND_DISPLAY=" + wayland +
                                   " needs XDG_RUNTIME_DIR, which is not set";
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *why = "cannot open the display " + tried + " (" + SDL_GetError() + ")";
    return nullptr;
  }
  auto window = std::make_unique<sdlwindow>();
  if (!window->create(why)) return nullptr;
  return window;
}

}  // namespace zoomqt
