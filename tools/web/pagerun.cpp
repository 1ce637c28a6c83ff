// The run of the page (web/): the zoom as the library runs it, with the
// fast renderer, in a Web Worker, its screen published to the page the way
// zoomqt publishes it to a screen file (screenfile/screenpublisher.h): the
// live screen and palette at progress points, and each frame's end screen.
// The files go where the run writes them, the worker's own file system;
// the worker's script (web/runworker.js) hands them to the page at the end.
//
// Built twice from this file: with threads (the library built with
// -pthread; the worker waits in the pacer with the thread asleep, and the
// page's requests reach the run through shared memory), and with one
// thread, where the run gives the worker's event loop a turn now and then
// at the pacer's questions (Asyncify), so that a request posted by the
// page arrives while the run draws. The same frames and files either way.
#include <emscripten.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "app/programrun.h"
#include "render/threadcount.h"
#include "screenfile/screenpublisher.h"

namespace zoomqt {

namespace {

// The worker's side, web/runworker.js.
EM_JS(void, pagelive, (const std::uint8_t* pixels, const rgb* palette), { zoomqtworker.live(pixels, palette); });
EM_JS(void, pageframe, (int k, const std::uint8_t* pixels, const rgb* palette),
      { zoomqtworker.frame(k, pixels, palette); });
EM_JS(std::uint32_t, pagerequest, (), { return zoomqtworker.request(); });
EM_JS(void, pageended, (int status), { zoomqtworker.ended(status); });

#if defined(__EMSCRIPTEN_PTHREADS__)
// With threads nothing waits for a turn: the thread sleeps.
void turn() {}
void rest(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
#else
// A turn of the worker's event loop: the page's messages wait for one.
EM_ASYNC_JS(void, pageturn, (), { await zoomqtworker.turn(); });
void turn() { pageturn(); }
// The run sleeps through the event loop, whose messages come in meanwhile.
void rest(double seconds) { emscripten_sleep(static_cast<unsigned>(seconds * 1000 + 0.5)); }
#endif

// A page shows at most one picture a display frame: more copies than that
// would only cost the run.
constexpr std::chrono::microseconds PAGEINTERVAL{16000};

// How often a run with one thread lets the worker's messages in while the
// pacer asks: often enough that a key is felt at once.
constexpr auto TURNINTERVAL = std::chrono::milliseconds(16);

class pagescreen final : public screenpublisher {
 public:
  pagescreen() : screenpublisher(PAGEINTERVAL, [] { return std::chrono::steady_clock::now(); }) {}

 private:
  std::uint32_t asked() override {
    if (!WITHTHREADS) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastturn >= TURNINTERVAL) {
        turn();
        lastturn = std::chrono::steady_clock::now();
      }
    }
    return pagerequest();
  }
  void putlive() override { pagelive(pixels(), palette()); }
  void putframe(int k) override { pageframe(k, pixels(), palette()); }

  std::chrono::steady_clock::time_point lastturn = std::chrono::steady_clock::now();
};

// The pacer's clock: the page's own (performance.now) and rest.
class pageclock final : public paceclock {
 public:
  double now() override { return emscripten_get_now() / 1000; }
  void sleepfor(double seconds) override {
    if (seconds > 0) rest(seconds);
  }
};

}  // namespace

}  // namespace zoomqt

// The whole run, paced over paceseconds (0: full speed); tells the worker
// its exit status at the end, as a shell would see it (0, or 255 when an
// output file failed).
extern "C" EMSCRIPTEN_KEEPALIVE void zoomqtpagerun(double paceseconds) {
  using namespace zoomqt;
  auto run = std::make_unique<zoomrun>();
  auto store = std::make_unique<pagescreen>();
  pacerequests* requests = store.get();
  run->screen.watcher = store->publisher();
  run->screen.store = std::move(store);
  pageclock clock;
  const int status = runprepared(*run, paceseconds, clock, requests, FRAMECOUNT);
  pageended(status < 0 ? RUNFAILED : status);
}
