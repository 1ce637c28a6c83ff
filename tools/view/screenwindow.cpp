// The live window over SDL2.
#include "view/screenwindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "view/argbpalette.h"
#include "view/downscale.h"
#include "view/placement.h"
#include "view/screenpng.h"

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

  bool show(const screensnapshot* screen, const std::string& title, bool live,
            std::vector<viewerkey>& keys) override {
    if (title != shown) {
      SDL_SetWindowTitle(window, title.c_str());
      shown = title;
    }
    SDL_Event event;
    if (!live && SDL_WaitEventTimeout(&event, 250) && !handle(event, screen, keys)) return false;
    while (SDL_PollEvent(&event))
      if (!handle(event, screen, keys)) return false;

    // Drawing costs the processor the writer runs on: only a picture that
    // changed, or a window that needs it, is drawn again.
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

  void colour(const screensnapshot& screen) {
    std::uint32_t colours[256];
    argbpalette(screen, colours);
    argb.resize(screen.pixels.size());
    for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = colours[screen.pixels[i]];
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

  void togglefullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    exposed = true;
  }

  bool samepalette(const std::array<rgb, 256>& palette) const {
    for (std::size_t i = 0; i < palette.size(); ++i)
      if (palette[i].red != lastpalette[i].red || palette[i].green != lastpalette[i].green ||
          palette[i].blue != lastpalette[i].blue)
        return false;
    return true;
  }

  bool handle(const SDL_Event& event, const screensnapshot* screen, std::vector<viewerkey>& keys) {
    if (event.type == SDL_QUIT) return false;
    if (event.type == SDL_WINDOWEVENT) exposed = true;  // shown, exposed, resized: draw again
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
    if (event.type != SDL_KEYDOWN) return true;
    const SDL_Keycode key = event.key.keysym.sym;
    // Stepping repeats while the key is held; the rest acts once a press.
    struct binding {
      SDL_Keycode key;
      viewerkey what;
      bool repeats;
    } constexpr bindings[] = {
        {SDLK_SPACE, viewerkey::pause, false},   {SDLK_RETURN, viewerkey::fullspeed, false},
        {SDLK_KP_ENTER, viewerkey::fullspeed, false}, {SDLK_LEFT, viewerkey::previous, true},
        {SDLK_RIGHT, viewerkey::next, true},     {SDLK_HOME, viewerkey::first, false},
        {SDLK_END, viewerkey::last, false},
    };
    for (const binding& b : bindings)
      if (b.key == key && (b.repeats || !event.key.repeat)) keys.push_back(b.what);
    if (event.key.repeat) return true;
    if (key == SDLK_ESCAPE || key == SDLK_q) return false;
    if (key == SDLK_f) togglefullscreen();
    if (key == SDLK_s && screen) {
      std::string written, why;
      if (writenewscreenpng(*screen, ".", "zoomqt-screen", &written, &why))
        std::printf("zoomqt-view: saved %s\n", written.c_str());
      else
        std::fprintf(stderr, "zoomqt-view: cannot save a screenshot: %s\n", why.c_str());
      std::fflush(stdout);
    }
    return true;
  }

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
};

}  // namespace

std::unique_ptr<screenwindow> screenwindow::open(std::string* why) {
  // The viewer takes its signals itself (it removes its screen file first).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *why = SDL_GetError();
    return nullptr;
  }
  // With no real display SDL falls back to drawing nowhere; that is only
  // wanted when asked for by name.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_Quit();
    *why = "no window system found";
    return nullptr;
  }
  auto window = std::make_unique<sdlwindow>();
  if (!window->create(why)) return nullptr;
  return window;
}

}  // namespace zoomqt
