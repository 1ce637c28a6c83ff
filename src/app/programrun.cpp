// Set-up of the programs that draw a run.
#include "app/programrun.h"

#include <cstdio>
#include <cstdlib>

#include "app/setupscreen.h"
#include "app/stopsignals.h"
#include "app/zoomsequence.h"
#include "display/sharedscreen.h"

namespace zoomqt {

bool readrunsettings(runsettings& settings, std::string* /*why*/) {
  const char* screen = std::getenv(SCREENVARIABLE);
  settings.screenfile = screen != nullptr ? screen : "";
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
  blockstopsignals();  // before any thread starts, even one of the run's own
  runsettings settings;
  zoomrun run;
  const stopsignals interrupted(run.coding.pending);
  run.form = form;
  std::string why;
  if (!readrunsettings(settings, &why) || !preparescreen(run, settings, &why)) {
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    return 255;
  }
  setupscreen(run.screen);
  return zoomsequence(run, framecount);
}

}  // namespace zoomqt
