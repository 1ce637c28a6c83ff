// The live window over SDL2.
#include "view/screenwindow.h"

#include <SDL.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "view/argbpalette.h"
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

  bool show(const screensnapshot* screen, const std::string& title, bool live) override {
    if (title != shown) {
      SDL_SetWindowTitle(window, title.c_str());
      shown = title;
    }
    SDL_Event event;
    if (!live && SDL_WaitEventTimeout(&event, 250) && !handle(event, screen)) return false;
    while (SDL_PollEvent(&event))
      if (!handle(event, screen)) return false;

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
      draw(*screen);
      lastpixels = screen->pixels;
      lastpalette = screen->palette;
      int w = 0, h = 0;
      SDL_GetRendererOutputSize(renderer, &w, &h);
      const SDL_Rect where = placement(w, h);
      SDL_RenderCopy(renderer, texture, nullptr, &where);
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
  void draw(const screensnapshot& screen) {
    std::uint32_t colours[256];
    argbpalette(screen, colours);
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &target, &pitch) != 0) return;
    for (int y = 0; y < SCREENHEIGHT; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target) + std::ptrdiff_t{pitch} * y);
      const std::uint8_t* source = screen.pixels.data() + std::size_t{SCREENWIDTH} * y;
      for (int x = 0; x < SCREENWIDTH; ++x) row[x] = colours[source[x]];
    }
    SDL_UnlockTexture(texture);
  }

  bool samepalette(const std::array<rgb, 256>& palette) const {
    for (std::size_t i = 0; i < palette.size(); ++i)
      if (palette[i].red != lastpalette[i].red || palette[i].green != lastpalette[i].green ||
          palette[i].blue != lastpalette[i].blue)
        return false;
    return true;
  }

  bool handle(const SDL_Event& event, const screensnapshot* screen) {
    if (event.type == SDL_QUIT) return false;
    if (event.type == SDL_WINDOWEVENT) exposed = true;  // shown, exposed, resized: draw again
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
    if (event.type != SDL_KEYDOWN || event.key.repeat) return true;
    const SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_ESCAPE || key == SDLK_q) return false;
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
  bool vsync = false;
  bool exposed = true;
  std::vector<std::uint8_t> lastpixels;
  std::array<rgb, 256> lastpalette{};
  Uint32 frameticks = 16;
  std::string shown;
};

}  // namespace

std::unique_ptr<screenwindow> screenwindow::open(std::string* why) {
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
