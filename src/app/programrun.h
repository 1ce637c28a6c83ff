// The programs that draw a run (zoomqt, zoomqt-reference, the first-frames
// tool): what they take from their environment, and the run from set-up to
// exit status. Nothing else in the system reads these settings: a tool that
// draws a scratch screen of its own never lands in a run's screen file.
#pragma once

#include <cstdint>
#include <string>

#include "app/pacer.h"
#include "app/zoomrun.h"
#include "pacerequests.h"

namespace zoomqt {

// Names the file the screen is kept in, shared, for watchers.
inline constexpr const char* SCREENVARIABLE = "ZOOMQT_SCREEN";

// Spreads the run over about that many seconds of wall time, for watching.
inline constexpr const char* PACEVARIABLE = "ZOOMQT_PACE";

// The exit status of a program that draws a run when the run cannot be
// had: a setting or the screen file at set-up, an output file during the
// run (zoomsequence's -1 reaches the shell as this).
inline constexpr int RUNFAILED = 255;

struct runsettings {
  std::string screenfile;  // empty: the screen lives in private memory
  double paceseconds = 0;  // 0: full speed
};

// A pace as the variable gives it: a non-negative decimal number of
// seconds. Answers false for anything else.
bool parsepace(const char* text, double& seconds);

// The settings as the environment gives them. Answers false with a one-line
// reason when one of them cannot be used.
bool readrunsettings(runsettings& settings, std::string* why);

// Puts the run's screen where the settings say, before set-up opens it, and
// makes the store's publisher the screen's watcher; *requests, when asked
// for, becomes what the screen file's watchers request (none without a
// file). Answers false with a one-line reason when it cannot be had, or
// when the file named is one of the run's output files. program names the
// teller of the one line said if the file is lost during the run.
bool preparescreen(zoomrun& run, const runsettings& settings, std::string* why, const char* program = "zoomqt",
                   pacerequests** requests = nullptr);

// A run whose screen is prepared (preparescreen, or a store of a caller's
// own made its watcher): set-up and the first framecount frames, spread
// over paceseconds on clock (0: full speed, no pacer) by a pacer that asks
// requests, when there are any, at each point and tells the screen's
// watcher of each point first. Answers what zoomsequence answers.
std::int16_t runprepared(zoomrun& run, double paceseconds, paceclock& clock, pacerequests* requests,
                         int framecount);

// The whole program: settings, screen, pace, set-up and the first
// framecount frames. Answers the exit status; a setting or screen file that cannot be
// used is said in one line on standard error, prefixed with program, and
// ends the run with RUNFAILED before set-up, before any output file exists.
// Before the run, a commit of the output files that a crash cut short is
// undone and what killed runs left is removed (coding/codingstage.h,
// recoverrun); one that cannot be undone is said in one line, status 255.
// SIGINT, SIGTERM and SIGHUP end it without leaving a temporary file, the
// earlier output files as they were, unless the commit had already passed
// its decision, which then finishes first (app/stopsignals.h).
int runzoomprogram(const char* program, renderform form, int framecount);

}  // namespace zoomqt
