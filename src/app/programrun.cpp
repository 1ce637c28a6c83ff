// Set-up of the programs that draw a run.
#include "app/programrun.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/pacer.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/sharedscreen.h"

namespace zoomqt {

bool parsepace(const char* text, double& seconds) {
  const char* end = text + std::strlen(text);
  double value = 0;
  const auto [stop, error] = std::from_chars(text, end, value, std::chars_format::general);
  if (error != std::errc{} || stop != end || !std::isfinite(value) || value < 0) return false;
  seconds = value;
  return true;
}

bool readrunsettings(runsettings& settings, std::string* why) {
  const char* screen = std::getenv(SCREENVARIABLE);
  settings.screenfile = screen != nullptr ? screen : "";
  // Set but empty counts as unset, as for the screen file.
  const char* pace = std::getenv(PACEVARIABLE);
  settings.paceseconds = 0;
  if (pace != nullptr && *pace != '\0' && !parsepace(pace, settings.paceseconds)) {
    *why = std::string(PACEVARIABLE) + "=" + pace + ": not a number of seconds (0 or more)";
    return false;
  }
  return true;
}

bool preparescreen(zoomrun& run, const runsettings& settings, std::string* why) {
  if (settings.screenfile.empty()) return true;
  std::string reason;
  std::unique_ptr<screenstore> store = makesharedscreen(settings.screenfile, &reason);
  if (!store) {
    *why = "screen file " + settings.screenfile + ": " + reason;
    return false;
  }
  run.screen.store = std::move(store);
  return true;
}

int runzoomprogram(const char* program, renderform form, int framecount) {
  runsettings settings;
  zoomrun run;
  run.form = form;
  std::string why;
  if (!readrunsettings(settings, &why) || !preparescreen(run, settings, &why)) {
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    return 255;
  }
  // A pacer, when there is one, is the run's watcher and passes each point
  // on to the screen's own; otherwise the screen's own watches directly.
  wallclock clock;
  std::optional<pacer> pace;
  if (settings.paceseconds > 0) pace.emplace(settings.paceseconds, framecount, clock, *run.screen.store);
  run.screen.watcher = pace ? &*pace : run.screen.store->publisher();
  setupscreen(run.screen);
  return zoomsequence(run, framecount);
}

}  // namespace zoomqt
