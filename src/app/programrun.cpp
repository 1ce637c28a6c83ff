// Set-up of the programs that draw a run.
#include "app/programrun.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/setupscreen.h"
#include "app/stopsignals.h"
#include "app/zoomsequence.h"
#include "screenfile/sharedscreen.h"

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

namespace {

// The screen file must not be one of the files the run writes (the three
// and their commit's journal), by name or by being the same file under
// another name.
bool isoutputfile(const std::string& screenfile) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path screen = fs::weakly_canonical(fs::absolute(screenfile, error), error);
  for (const char* name : {STREAMFILE, KEYFRAMEFILE, SIZEFILE, JOURNALFILE}) {
    std::error_code e;
    if (!error && screen == fs::weakly_canonical(fs::absolute(name, e), e) && !e) return true;
    if (fs::equivalent(screenfile, name, e) && !e) return true;
  }
  return false;
}

// Says once that the run waits for another program's commit in dir.
void saywaiting(const char* program, const std::string& dir) {
  std::fprintf(stderr, "%s: waiting for another program's commit in %s\n", program,
               dir == "." ? "the current directory" : dir.c_str());
}

}  // namespace

bool preparescreen(zoomrun& run, const runsettings& settings, std::string* why, const char* program,
                   pacerequests** requests) {
  if (requests != nullptr) *requests = nullptr;
  if (settings.screenfile.empty()) return true;
  if (isoutputfile(settings.screenfile)) {
    *why = "screen file " + settings.screenfile + ": is one of the run's output files";
    return false;
  }
  std::string reason;
  sharedscreenoptions options;
  options.program = program;
  std::unique_ptr<sharedscreen> store = makesharedscreen(settings.screenfile, &reason, options);
  if (!store) {
    *why = "screen file " + settings.screenfile + ": " + reason;
    return false;
  }
  if (requests != nullptr) *requests = store.get();
  run.screen.watcher = store->publisher();
  run.screen.store = std::move(store);
  return true;
}

int runzoomprogram(const char* program, renderform form, int framecount) {
  blockstopsignals();  // before any thread starts, even one of the run's own
  runsettings settings;
  zoomrun run;
  const stopsignals interrupted(run.coding.pending);
  run.coding.pending.waiting = [program](const std::string& dir) { saywaiting(program, dir); };
  run.form = form;
  std::string why;
  pacerequests* requests = nullptr;
  if (!readrunsettings(settings, &why) || !preparescreen(run, settings, &why, program, &requests)) {
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    return RUNFAILED;
  }
  // What a crash left here is put right before this run starts its files
  // (the recovery's locks go with it at once).
  if (const recovery r = recoverrun(*run.coding.files, ".", repairer::anyone, &run.coding.pending);
      !r.problem.empty()) {
    std::fprintf(stderr, "%s: %s: %s\n", program, r.problemfile.c_str(), r.problem.c_str());
    return 255;
  }
  wallclock clock;
  return runprepared(run, settings.paceseconds, clock, requests, framecount);
}

std::int16_t runprepared(zoomrun& run, double paceseconds, paceclock& clock, pacerequests* requests,
                         int framecount) {
  // A pacer, when there is one, is the run's watcher and passes each point
  // on to the screen's own publisher, which was the watcher before it.
  // It watches for this call only: the watcher before it comes back.
  drawwatcher* const before = run.screen.watcher;
  std::optional<pacer> pace;
  if (paceseconds > 0) {
    pace.emplace(paceseconds, framecount, clock, requests, before);
    run.screen.watcher = &*pace;
  }
  setupscreen(run.screen);
  const std::int16_t status = zoomsequence(run, framecount);
  run.screen.watcher = before;
  return status;
}

}  // namespace zoomqt
