// The commit of a set of output files, and its recovery after a crash.
//
// A set of new files (a run's ZOOMQT.005, .006 and .007) takes the place of
// the earlier ones all at once or not at all: for every program that holds
// the directory's commit lock while it reads (zoomqt-decode does), and on
// the disk after a crash at any instant (SIGKILL, power loss). One export
// is the same with a set of one and no journal, its one rename being whole.
//
// For each file of the set:
//   N  its name, as given (ZOOMQT.005)
//   T  where N's links lead: the file replaced (N itself without links)
//   P  the new file's temporary, T.part-XXXXXXXXXXXXXXXX (files/outputfile.h)
//   O  a second name for the earlier file at T, T.old-XXXXXXXXXXXXXXXX
// and J, the journal, a file of a fixed name beside the names
// (ZOOMQT.journal): its presence says that a commit is not over.
//
// THE COMMIT, step by step, and what a crash right after a step leaves:
//
//   0. Every P complete, on the disk, closed and claimed by its writer;
//      each T holds the earlier file, or there is none.
//   1. The commit locks of every directory involved, J's and each T's,
//      taken all together or not at all, waiting while another program
//      holds one (said once, after waitnotice). Every change to these
//      directories' names below is made under them. A J found now belongs
//      to a commit that a crash cut short: it is recovered first (below).
//   2. Each earlier file at T gets its second name O: a hard link, or where
//      the file system makes none (vfat), a copy written, flushed and
//      closed. T is untouched. Crash: no J; each O is a spare name.
//   3. J is written, flushed and closed, then every directory involved is
//      flushed, so that the O and J are on the disk before any rename.
//      Crash: J is torn or missing; nothing was renamed.
//   4. The decision. A program asked to stop (SIGINT, SIGTERM, SIGHUP)
//      sees it here: it removes the O and J and ends by its signal, the
//      earlier files in place. From here on a signal waits for the end.
//   5. Each P is renamed over its T, in the set's order, and the
//      directories are flushed. Crash: J is whole; some T hold the new
//      files, the others the earlier ones.
//   6. J is removed and its directory flushed: the commit point. Crash
//      before the removal is on the disk: as in 5; after it: as in 7.
//   7. Each O is removed; the claims and locks are let go. Crash: the new
//      set in place; each O is a spare name.
//
// A failure (an I/O error, a full disk) at any step before 6 undoes the
// commit at once, as a recovery would: a T already replaced gets its O
// back, a T that had nothing before is removed, the P and O go, the
// directories are flushed, then J is removed. If an earlier file cannot be
// put back, J stays and the next start finishes the undoing. Nothing after
// step 6 fails the commit. A one-file commit has no J: a signal is seen
// before its rename, a failure after it puts O back.
//
// THE JOURNAL: lines of text; each path is relative to J's directory
// unless absolute, with a backslash written "\\" and a newline "\n".
//
//   zoomqt commit journal 1
//   COUNT                      the files in the set, 1 to 64
//   then COUNT times five lines:
//     N                        the name
//     T                        where its links led
//     P's name                 in T's directory
//     O's name, or -           - when T had nothing to keep
//     regular, or absent       what T held before
//   end HHHHHHHHHHHHHHHH       FNV-1a (64 bits) of every byte above
//
// RECOVERY, at the start of zoomqt (and the other programs that draw a
// run) and zoomqt-decode in the directory, and at step 1 of every commit,
// under the locks of J's directory and each name's T's directory:
//
//   - No J: nothing to undo.
//   - A J that is torn (no end line or a wrong sum): nothing was renamed;
//     J is removed.
//   - A whole J: it must name this directory's names, each T where N's
//     links lead now, and each P and O beside its T under the names above:
//     a journal can only ever move a name's own temporary files, and one
//     that names anything else is left as it is and reported. Then, for
//     each file: P still there: T was never replaced, and P and O go; P
//     gone: T holds the new file, and O is renamed over T (when T had
//     nothing before, T is removed; when O is gone too, this was done
//     already). The directories are flushed and J is removed. Every step
//     can be done again, so a crash during a recovery is recovered alike.
//   - Then, for each name, every T.old-* (under the lock no commit is in
//     progress, so theirs are over) and every T.part-* that no live
//     program claims (a killed run's) is removed. A live run's temporary
//     files are claimed, and stay.
//
// So after a crash at any instant the next start finds the earlier set
// (J still there) or the new set (J gone), never a mix, and nothing else.
// zoomqt repairs whatever it finds. zoomqt-decode repairs when it runs as
// J's owner, as the owner of J's directory or as root; otherwise it leaves
// everything as it is (torn J, killed runs' files and all) and reads
// the earlier set where J says it is (T where P is still there, else O).
//
// Where the file system keeps no locks (some network file systems): a J is
// taken for a dead program's, and T.old-* and unclaimed T.part-* are left
// alone; commits of two programs there are not kept apart. Where it keeps
// no claims (Windows here): T.part-* are left alone. WebAssembly's emulated
// files (Emscripten: one program at a time, no hard links) grant every lock
// and claim and find none held: each O is a copy, and a start removes every
// T.part-, none of which can be a live run's. A commit's own recovery at
// step 1 leaves T.part-* for the next start, so a run's own are never taken
// for stale.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "files/filesystem.h"
#include "files/outputfile.h"

namespace zoomqt {

// The commit locks of a set of directories, all held from construction to
// destruction. Waits while another program holds one (telling
// pending->waiting once, after pending->waitnotice). A directory whose file
// system keeps no locks is not locked.
class commitlocks {
 public:
  commitlocks(filesystem& fs, std::vector<std::string> dirs, pendingoutputs* pending = nullptr);
  ~commitlocks();
  commitlocks(const commitlocks&) = delete;
  commitlocks& operator=(const commitlocks&) = delete;
  // Whether the lock of dir (one of those asked for) is held.
  bool holds(const std::string& dir) const;

 private:
  filesystem& fs;
  std::vector<std::string> held;  // the directories, by the key dedupe gives them
  std::vector<filetoken> tokens;
};

enum class commitresult { committed, stopped };

// The commit above. journal names J; empty for a set of one without it.
// Files written in place, or never opened, take no part. Throws outputerror
// naming the file (or the journal) that failed; the earlier files are then
// in place and no temporary file is left. stopped: the program was asked to
// stop before the decision, and nothing changed.
commitresult commitset(filesystem& fs, std::span<outputfile* const> files, pendingoutputs* pending,
                       const std::string& journal);

// commitset; when it stopped, waits for the stop to end the program.
void commitoutputs(filesystem& fs, std::span<outputfile* const> files, pendingoutputs* pending = nullptr,
                   const std::string& journal = {});

// Who may repair a commit cut short: anyone who finds it (the programs
// that draw a run, which replace the files anyway), or only J's owner, its
// directory's owner and root (a reader).
enum class repairer { anyone, owner };

struct recovery {
  bool cutshort = false;  // a whole journal was found: a commit cut short
  bool repaired = false;  // ... and undone: the names hold the earlier set
  // For each name: where its file of the earlier set is to be read; empty
  // when there was none. The name itself unless the set was left unrepaired.
  std::vector<std::string> earlier;
  bool located = false;  // earlier found from a whole journal, repaired or not
  // Why a commit cut short was not undone: the file, and the reason.
  std::string problemfile, problem;
  // The locks the recovery took, held until this is dropped: a reader
  // reads the files meanwhile.
  std::unique_ptr<commitlocks> locks;
};

// Recovery (above) of the commits of the files names, whose journal is
// journal.
recovery recoveroutputs(filesystem& fs, const std::vector<std::string>& names, const std::string& journal,
                        repairer who, pendingoutputs* pending = nullptr);

}  // namespace zoomqt
