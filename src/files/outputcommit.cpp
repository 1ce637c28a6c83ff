// The commit of a set of output files and its recovery: the protocol is in
// files/outputcommit.h.
#include "files/outputcommit.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace zoomqt {

namespace {

// Puts finished temporary files in the place of earlier ones in such a way that an error or a
// crash can be undone. commitset drives a commitsequence: lockdirectories comes first because it
// also fills touched, the list that later steps flush; then follow recovery, second names,
// journal, one look for a stop request, renames and cleaning up. From keepearlier on, a failing
// step goes through fail, which rolls back and throws. recoveroutputs takes the same kind of locks
// and shares recoverheld with the commit. What journaltext writes is what readjournal checks and
// takes apart, so the two must change together.
std::string reason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

// File systems without hard links cannot keep the earlier file under a
// second name that way (Emscripten's says EMLINK).
bool cannotlink(int error) {
  // With an errno outside this list, such as EACCES or ENOSPC, keepearlier fails the commit
  // instead of falling back to a copy.
  return error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// ---- Paths ----------------------------------------------------------------

// A path without leading "./", for comparing names.
std::string plain(std::string p) {
  while (p.size() > 2 && p.compare(0, 2, "./") == 0) p.erase(0, 2);
  // "././a" ends as "a", while a bare "./" stays as it is, so the result is not emptied. Links and
  // ".." are not resolved here.
  return p;
}

// The second test is for Windows, where std::filesystem does not count "/x", which has no drive,
// as absolute.
bool isabsolute(const std::string& p) { return std::filesystem::path(p).is_absolute() || (!p.empty() && p[0] == '/'); }

// name within directory dir.
std::string within(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  // dir must not be empty, since back() needs a character.
  return dir.back() == '/' || dir.back() == '\\' ? dir + name : dir + "/" + name;
}

// A path the journal holds, as a path from here.
std::string fromjournal(const std::string& jdir, const std::string& stored) {
  return isabsolute(stored) ? stored : within(jdir, stored);
}

// A path from here, as the journal holds it: relative to its directory.
std::string tojournal(const std::string& jdir, const std::string& path) {
  if (isabsolute(path) || jdir == ".") return path;
  const std::string prefix = plain(jdir) + "/", p = plain(path);
  // With jdir "run", the path "./run/a" has the prefix "run/" and is stored as "a"; fromjournal
  // turns it back into "run/a".
  if (p.compare(0, prefix.size(), prefix) == 0) return p.substr(prefix.size());
  std::error_code ec;
  // A relative path outside jdir would be read back as lying under it, so it is stored whole.
  const auto whole = std::filesystem::absolute(path, ec);
  return ec ? path : whole.string();
}

// from must not exceed the size, or the unsigned difference wraps; istemporaryof checks the length
// first. Capitals are refused because hex16 writes small letters.
bool ishex16(const std::string& s, std::size_t from) {
  if (s.size() - from != 16) return false;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Whether name is a temporary name that temporaryname gives for a file
// called base: base (or, shortened, the start of it), tag, 16 digits.
bool istemporaryof(const std::string& name, const std::string& base, const std::string& tag, bool exact) {
  // Refusing separators keeps a journal entry inside its target's directory, and the length check
  // keeps the subtraction below from wrapping.
  if (name.find_first_of("/\\") != std::string::npos || name.size() < tag.size() + 16) return false;
  const std::size_t at = name.size() - 16 - tag.size();
  if (name.compare(at, tag.size(), tag) != 0 || !ishex16(name, at + tag.size())) return false;
  // For base "data.bin", the name "dat.part-0123456789abcdef" gives at = 25 - 16 - 6 = 3. It
  // passes as a shortened name but not as an exact one. The sweep of leftovers asks for exact,
  // because that name could just as well belong to a file called "dat".
  return exact ? at == base.size() && base.compare(0, at, name, 0, at) == 0
               : at <= base.size() && base.compare(0, at, name, 0, at) == 0;
}

// Which names are in a directory, each directory listed once.
class listings {
 public:
  explicit listings(filesystem& fs) : fs(fs) {}
  // A snapshot from the first request: later changes to the directory do not show, which is why
  // recoverheld makes a new object after undoing. The returned reference stays good while other
  // directories are added, as map nodes do not move.
  const std::set<std::string>& of(const std::string& dir) {
    auto [it, fresh] = seen.try_emplace(dir);
    if (fresh) {
      std::vector<std::string> names;
      if (fs.list(dir, names)) it->second.insert(names.begin(), names.end());
    }
    return it->second;
  }
  // Asks the listing instead of opening the file, so an entry that cannot be read still counts as
  // present.
  bool present(const std::string& path) { return of(directoryof(path)).count(basenameof(path)) != 0; }

 private:
  filesystem& fs;
  std::map<std::string, std::set<std::string>> seen;
};

// ---- The journal ----------------------------------------------------------

constexpr const char* JOURNALHEAD = "zoomqt commit journal 1";
// readjournal refuses a larger count, so a set with a journal must not exceed this.
constexpr std::size_t MOSTFILES = 64;

struct journalentry {
  std::string name, target;  // as the journal holds them
  std::string part, old;     // names in the target's directory; old empty: none
  bool earlier = false;      // the target held a regular file
};

// Fills from the right, four bits at a time, and keeps the leading zeros: 42 gives
// "000000000000002a". The fixed width is what ishex16 and the end line rely on.
std::string hex16(std::uint64_t v) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 15];
  return s;
}

// The cast matters where char is signed: a byte from 0x80 up would otherwise spread its sign over
// the upper bits and give another sum. The multiplication is meant to wrap at 64 bits.
std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// A file name may hold a newline, which would break the five lines per entry. The backslash is
// doubled so that a real one is not taken for an escape.
std::string escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// Reads escapes in pairs from the left, so two backslashes followed by n give one backslash and an
// n, not a newline. On false, out holds what was read so far.
bool unescaped(const std::string& line, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      *out += line[i];
      continue;
    }
    if (++i == line.size()) return false;
    if (line[i] == '\\') *out += '\\';
    else if (line[i] == 'n') *out += '\n';
    else return false;
  }
  return true;
}

std::string journaltext(const std::vector<journalentry>& entries) {
  std::string text = std::string(JOURNALHEAD) + "\n" + std::to_string(entries.size()) + "\n";
  for (const journalentry& e : entries) {
    text += escaped(e.name) + "\n" + escaped(e.target) + "\n" + escaped(e.part) + "\n";
    // A second name carries the tag ".old-", so it cannot be mistaken for the bare "-".
    text += (e.old.empty() ? std::string("-") : escaped(e.old)) + "\n";
    text += e.earlier ? "regular\n" : "absent\n";
  }
  // The sum is taken over text as it stands before the end line; the additions build a new string
  // and leave text unchanged.
  return text + "end " + hex16(fnv1a(text)) + "\n";
}

// The entries of a whole journal; false for a torn or foreign one.
bool readjournal(const std::vector<unsigned char>& bytes, std::vector<journalentry>& entries) {
  const std::string text(bytes.begin(), bytes.end());
  // The last match is wanted, since a file name may contain "end " too. It must also begin a line.
  const std::size_t endline = text.rfind("end ");
  if (endline == std::string::npos || (endline != 0 && text[endline - 1] != '\n')) return false;
  // Comparing all that follows, final newline included, also refuses a journal cut within its last
  // line or with bytes after it.
  if (text.compare(endline, std::string::npos, "end " + hex16(fnv1a(text.substr(0, endline))) + "\n") != 0)
    return false;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < endline;) {
    // Finds a newline each time, because the byte before endline was checked to be one.
    const std::size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  if (lines.size() < 2 || lines[0] != JOURNALHEAD) return false;
  const std::string& count = lines[1];
  // At most two digits and nothing else, so std::stoul cannot throw.
  if (count.empty() || count.size() > 2 || !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const std::size_t n = std::stoul(count);
  // Three files need 2 + 5 * 3 = 17 lines. The exact match keeps the indexing below within lines.
  if (n == 0 || n > MOSTFILES || lines.size() != 2 + 5 * n) return false;
  entries.assign(n, {});
  for (std::size_t i = 0; i < n; ++i) {
    const std::string* l = &lines[2 + 5 * i];
    journalentry& e = entries[i];
    if (!unescaped(l[0], &e.name) || !unescaped(l[1], &e.target) || !unescaped(l[2], &e.part)) return false;
    if (l[3] != "-" && !unescaped(l[3], &e.old)) return false;
    if (l[4] != "regular" && l[4] != "absent") return false;
    e.earlier = l[4] == "regular";
  }
  return true;
}

// ---- Locks ----------------------------------------------------------------

// One key for each directory however it is named, so that it is locked once.
std::string directorykey(const std::string& dir) {
  std::error_code ec;
  // Resolves links and "..", and accepts a path whose last parts do not exist yet.
  const auto canonical = std::filesystem::weakly_canonical(std::filesystem::path(dir), ec);
  return ec ? plain(dir) : canonical.string();
}

// The directories a commit or recovery of names touches: the journal's
// and each name's target's.
std::vector<std::string> directoriesof(filesystem& fs, const std::vector<std::string>& names,
                                       const std::string& journal) {
  std::vector<std::string> dirs{directoryof(journal)};
  for (const std::string& name : names) {
    std::string target;
    // A name that cannot be resolved still has its own directory locked. Repeated directories are
    // dropped by commitlocks.
    dirs.push_back(directoryof(fs.resolve(name, &target) ? target : name));
  }
  return dirs;
}

// ---- Recovery -------------------------------------------------------------

// The recovery of the header, under locks already held. staleparts: also
// remove the unclaimed temporary files of the names.
void recoverheld(filesystem& fs, const std::vector<std::string>& names, const std::string& journal, repairer who,
                 const commitlocks& locks, bool staleparts, recovery& r) {
  // The answer when there is nothing to undo: each file is read at its own name.
  r.earlier = names;
  const std::string jdir = directoryof(journal);
  const unsigned user = fs.effectiveuser();
  unsigned owner = NOOWNERS;
  const bool mayrepair = who == repairer::anyone || user == 0 || user == NOOWNERS ||
                         (fs.ownerof(journal, &owner) && owner == user) ||
                         (fs.ownerof(jdir, &owner) && owner == user);
  std::vector<unsigned char> bytes;
  errno = 0;
  if (!fs.read(journal, bytes)) {
    const int error = errno;
    // ENOENT and ENOTDIR settle that there is no journal. After another error the listing decides,
    // so that an unreadable journal is reported and not passed over as missing.
    if (error != ENOENT && error != ENOTDIR && listings(fs).present(journal)) {
      r.cutshort = true;
      r.problemfile = journal;
      r.problem = reason(error);
      return;
    }
  } else if (std::vector<journalentry> entries; !readjournal(bytes, entries)) {
    // Torn while it was written: nothing had been renamed yet.
    if (mayrepair) {
      fs.remove(journal);
      fs.syncdirectory(journal);
    }
  } else {
    r.cutshort = true;
    listings listed(fs);
    struct undo {
      std::size_t name;
      std::string target, part, old;
      bool earlier, partthere, oldthere;
    };
    // All entries are checked before the first change, so a journal refused at its third entry has
    // moved nothing for the first two.
    std::vector<undo> undos;
    for (const journalentry& e : entries) {
      const std::string name = plain(fromjournal(jdir, e.name));
      const auto at = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return plain(n) == name; });
      // For an unknown name the index is names.size(), out of range for r.earlier; the test below
      // returns before it is used.
      undo u{static_cast<std::size_t>(at - names.begin()), fromjournal(jdir, e.target), {}, {}, e.earlier, false, false};
      std::string now;
      const std::string base = basenameof(u.target);
      // A link that has led elsewhere since the commit fails here, as the undoing would otherwise
      // change a file the commit did not touch.
      if (at == names.end() || !fs.resolve(*at, &now) || plain(now) != plain(u.target) ||
          !istemporaryof(e.part, base, ".part-", false) || (!e.old.empty() && !istemporaryof(e.old, base, ".old-", false))) {
        r.problemfile = journal;
        r.problem = "names files that are not where it says; left as it is";
        return;
      }
      u.part = within(directoryof(u.target), e.part);
      if (!e.old.empty()) u.old = within(directoryof(u.target), e.old);
      u.partthere = listed.present(u.part);
      u.oldthere = !u.old.empty() && listed.present(u.old);
      undos.push_back(u);
    }
    // Where each earlier file is now: still at its name, or under O.
    for (const undo& u : undos) r.earlier[u.name] = u.partthere ? u.target : !u.earlier ? "" : u.oldthere ? u.old : u.target;
    // Set before the question of permission, so that a reader who may not repair can still find
    // the earlier set through r.earlier.
    r.located = true;
    if (!mayrepair) {
      r.problemfile = journal;
      r.problem = "another user's; left for its owner to undo";
      return;
    }
    std::vector<std::string> dirs{journal};
    for (const undo& u : undos) {
      errno = 0;
      bool done = true;
      // The rename takes the temporary file away, so its presence proves that the target is
      // untouched. ENOENT counts as done because absence is the goal.
      if (u.partthere) {
        done = fs.remove(u.part) || errno == ENOENT;
        if (u.oldthere) fs.remove(u.old);
      } else if (u.earlier) {
        // Without a second name there is nothing to move back, and done stays true; this lets an
        // interrupted recovery be run again.
        if (u.oldthere) done = fs.rename(u.old, u.target);
      } else {
        done = fs.remove(u.target) || errno == ENOENT;
      }
      if (!done) {
        r.problemfile = u.partthere ? u.part : u.earlier ? u.old : u.target;
        r.problem = reason(errno);
        return;
      }
      r.earlier[u.name] = u.earlier ? u.target : "";  // undone: at its name again
      dirs.push_back(u.target);
    }
    // The undone names must be on the disk before the journal goes. Otherwise a crash could lose
    // them with no record left to repeat the undoing.
    for (const std::string& d : dirs) fs.syncdirectory(d);
    errno = 0;
    if (!fs.remove(journal) && errno != ENOENT) {
      r.problemfile = journal;
      r.problem = reason(errno);
      return;
    }
    fs.syncdirectory(journal);
    r.repaired = true;
    r.earlier = names;
  }
  if (!mayrepair) return;
  // What killed programs left: their commits are over (the locks are held),
  // and a temporary file nobody claims has no writer.
  listings listed(fs);
  for (const std::string& name : names) {
    std::string target;
    if (!fs.resolve(name, &target)) continue;
    const std::string dir = directoryof(target), base = basenameof(target);
    // Without the lock, a second name found here could belong to a commit still under way in
    // another program.
    if (!locks.holds(dir)) continue;
    for (const std::string& entry : listed.of(dir)) {
      const std::string path = within(dir, entry);
      // Second names are made and used under the lock, so holding it is proof enough that they are
      // left over. A .part- file exists before its writer takes the lock, hence the question about
      // its claim.
      if (istemporaryof(entry, base, ".old-", true) ||
          (staleparts && istemporaryof(entry, base, ".part-", true) && fs.claimed(path) == claimstate::unclaimed))
        fs.remove(path);
    }
  }
}

}  // namespace

// ---- commitlocks ----------------------------------------------------------

commitlocks::commitlocks(filesystem& filesys, std::vector<std::string> dirs, pendingoutputs* pending) : fs(filesys) {
  std::vector<std::string> paths;
  for (const std::string& dir : dirs) {
    const std::string key = directorykey(dir);
    if (std::find(held.begin(), held.end(), key) != held.end()) continue;
    // held, paths and tokens share their indices, which holds() relies on.
    held.push_back(key);
    paths.push_back(dir);
  }
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  std::chrono::milliseconds pause{1};
  for (;;) {
    tokens.assign(paths.size(), NOTOKEN);
    // paths.size() stands for none busy; the loop ends at the first busy directory.
    std::size_t busy = paths.size();
    for (std::size_t i = 0; i < paths.size() && busy == paths.size(); ++i) {
      filetoken token = NOTOKEN;
      const lockstate state = fs.lock(paths[i], &token);
      // A directory without lock support keeps NOTOKEN and does not count as busy, so it causes no
      // waiting.
      if (state == lockstate::held) tokens[i] = token;
      if (state == lockstate::busy) busy = i;
    }
    if (busy == paths.size()) return;
    // All or none: holding some while waiting for others could deadlock.
    for (const filetoken t : tokens)
      if (t != NOTOKEN) fs.unlock(t);
    tokens.clear();
    // The tokens are already released here, so a slow callback does not hold up other programs.
    if (!told && pending != nullptr && pending->waiting &&
        std::chrono::steady_clock::now() - start >= pending->waitnotice) {
      told = true;
      pending->waiting(paths[busy]);
    }
    std::this_thread::sleep_for(pause);
    // Pauses run 1, 2, 4, 8 and then stay at 8 milliseconds.
    pause = std::min(pause * 2, std::chrono::milliseconds{8});
  }
}

commitlocks::~commitlocks() {
  for (const filetoken t : tokens)
    if (t != NOTOKEN) fs.unlock(t);
}

bool commitlocks::holds(const std::string& dir) const {
  const auto at = std::find(held.begin(), held.end(), directorykey(dir));
  return at != held.end() && tokens[static_cast<std::size_t>(at - held.begin())] != NOTOKEN;
}

// ---- The commit -----------------------------------------------------------

// One commit: the steps of the header in order, and the way back from any of them.
class commitsequence {
 public:
  commitsequence(filesystem& fs, std::span<outputfile* const> files, pendingoutputs* pending,
                 const std::string& journal)
      : fs(fs), pending(pending), journal(journal) {
    for (outputfile* f : files) {
      // Files without a temporary are kept in names as well, because an earlier journal may list
      // them and recoverheld refuses names it does not know. The pointers in steps require the
      // files to outlive the commit.
      names.push_back(f->filename);
      if (!f->temp.empty()) steps.push_back({f, {}, false});
    }
  }

  bool empty() const { return steps.empty(); }

  // The directories involved, each flushed through the first name in it
  // (a file's target, else the journal), which a failure there blames.
  std::vector<std::string> lockdirectories() {
    std::vector<std::pair<std::string, std::string>> places;
    for (const step& s : steps) places.emplace_back(s.file->target.path, s.file->filename);
    if (!journal.empty()) places.emplace_back(journal, journal);
    std::vector<std::string> dirs;
    for (const auto& [path, blame] : places) {
      const std::string d = directoryof(path);
      if (std::find(dirs.begin(), dirs.end(), d) != dirs.end()) continue;
      dirs.push_back(d);
      touched.push_back({path, blame});
    }
    return dirs;
  }

  // Step 1: a journal a crash left is undone before this one is written.
  void recoverearlier(const commitlocks& locks) {
    if (journal.empty()) return;
    recovery r;
    recoverheld(fs, names, journal, repairer::anyone, locks, false, r);
    if (!r.problem.empty()) throw outputerror(r.problemfile, r.problem);
  }

  // Step 2.
  void keepearlier() {
    for (step& s : steps) {
      const outputtarget& t = s.file->target;
      if (t.what != outputtarget::kind::regular) continue;
      errno = 0;
      if (linkfresh(t.path, &s.kept)) continue;
      // Reads the errno that linkfresh left, so no other call may come between.
      if (!cannotlink(errno)) fail(s.file->filename);
      // A set needs its way back: the earlier file copied, where there are no
      // links. One file's single rename needs none.
      if (!journal.empty()) copyearlier(s);
    }
  }

  // Step 3.
  void writejournal() {
    if (journal.empty()) return syncall();
    const std::string jdir = directoryof(journal);
    std::vector<journalentry> entries;
    for (const step& s : steps) {
      const outputtarget& t = s.file->target;
      entries.push_back({tojournal(jdir, s.file->filename), tojournal(jdir, t.path), basenameof(s.file->temp),
                         s.kept.empty() ? std::string() : basenameof(s.kept), t.what == outputtarget::kind::regular});
    }
    const std::string text = journaltext(entries);
    outputtarget place;
    errno = 0;
    if (!fs.examine(journal, place)) fail(journal);
    // recoverearlier has dealt with an earlier commit's journal, so whatever stands here now is
    // not overwritten.
    if (place.what != outputtarget::kind::absent) {
      errno = EEXIST;
      fail(journal);
    }
    errno = 0;
    std::FILE* f = fs.create(journal);
    if (f == nullptr) fail(journal);
    // Set before the first byte is written, so that a failed write makes rollback remove the torn
    // journal.
    journalmade = true;
    const keptattributes kept = attributesfor(place, fs.effectiveuser());
    if (kept.owner) fs.setowner(f, kept.uid, kept.gid);  // so its owner can finish an undoing
    writewhole(f, text.data(), text.size(), journal);
    syncall();
  }

  // Step 4.
  bool stopasked() const { return pending != nullptr && pending->stopping.load() != 0; }

  void backout() {
    // Nothing is renamed yet, so the second names can go before the journal. If a crash leaves it
    // behind, recovery finds the temporaries present and leaves the targets alone.
    for (step& s : steps) removekept(s);
    if (journalmade) fs.remove(journal);
    for (const place& d : touched) fs.syncdirectory(d.path);
  }

  // Step 5.
  void renameall() {
    for (step& s : steps) {
      errno = 0;
      if (!fs.rename(s.file->temp, s.file->target.path)) fail(s.file->filename);
      // Set after the rename succeeded, since rollback restores just the targets marked here.
      s.renamed = true;
    }
    syncall();
  }

  // Steps 6 and 7.
  void finish() {
    if (journalmade) {
      errno = 0;
      if (!fs.remove(journal)) fail(journal);
      // From here on the new set stands; a rollback would now destroy it, so the steps below
      // ignore failures.
      journalmade = false;
      fs.syncdirectory(journal);  // either way the new files stand
    }
    for (step& s : steps) {
      // Must follow the removal of the journal: while that exists, recovery may need the second
      // name to put the earlier file back.
      removekept(s);
      s.file->forget();
    }
  }

 private:
  struct step {
    outputfile* file;
    // Empty when there was no earlier file, when no link could be made and there is no journal, or
    // once it was restored or removed.
    std::string kept;  // the earlier file under its second name
    bool renamed = false;
  };

  bool linkfresh(const std::string& path, std::string* made) {
    bool shortened = false;
    for (int attempt = 0; attempt < 64; ++attempt) {
      const std::string candidate = temporaryname(path, ".old-", shortened);
      errno = 0;
      if (fs.link(path, candidate)) {
        *made = candidate;
        return true;
      }
      if (errno == ENAMETOOLONG && !shortened) {
        // A name too long is tried again with a shortened base, once; a second ENAMETOOLONG ends
        // the search.
        shortened = true;
        continue;
      }
      if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
  }

  void copyearlier(step& s) {
    const outputtarget& t = s.file->target;
    std::vector<unsigned char> bytes;
    errno = 0;
    if (!fs.read(t.path, bytes)) fail(s.file->filename);
    errno = 0;
    // The name goes straight into s.kept, so rollback also removes a copy that was only half
    // written.
    std::FILE* f = createtemporary(fs, t, ".old-", &s.kept);
    if (f == nullptr) fail(s.file->filename);
    writewhole(f, bytes.data(), bytes.size(), s.file->filename);
  }

  // The bytes into f, on the disk, and f closed; a failure blames blame.
  void writewhole(std::FILE* f, const void* data, std::size_t size, const std::string& blame) {
    errno = 0;
    const bool written = fs.write(f, data, size) && fs.flush(f);
    // The close may overwrite errno, so the error of the write or flush is kept for the report.
    const int error = errno;
    errno = 0;
    // The close comes first in the condition so that it also runs after a failed write; the other
    // order would leak the stream.
    if (!fs.close(f) || !written) {
      if (!written) errno = error;
      fail(blame);
    }
  }

  void syncall() {
    for (const place& d : touched) {
      errno = 0;
      if (!fs.syncdirectory(d.path)) fail(d.blame);
    }
  }

  void removekept(step& s) {
    if (!s.kept.empty()) fs.remove(s.kept);
    // Cleared so that a later rollback does not take it for a file that can be restored.
    s.kept.clear();
  }

  [[noreturn]] void fail(const std::string& file) {
    // Must come first, as the calls in rollback change errno. Callers set it to 0 before the
    // operation, so a failure that sets none is reported as "unknown error" and not with a stale
    // reason.
    const int error = errno;
    rollback();
    throw outputerror(file, reason(error));
  }

  void rollback() {
    bool restored = true;
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
      if (!s->renamed) continue;
      const outputtarget& t = s->file->target;
      if (!s->kept.empty()) {
        if (fs.rename(s->kept, t.path)) s->kept.clear();
        else restored = false;  // stays under its second name, J says where
      } else if (t.what == outputtarget::kind::absent) {
        // A regular target without a second name keeps the new file, since removing it would leave
        // neither version.
        fs.remove(t.path);
      }
    }
    for (step& s : steps) {
      if (!s.renamed) {
        removekept(s);
        fs.remove(s.file->temp);
      }
      s.file->forget();
    }
    for (const place& d : touched) fs.syncdirectory(d.path);
    // The journal stays when a file could not be put back. Steps already undone have neither
    // temporary nor second name by then, which recovery takes as finished.
    if (journalmade && restored) {
      fs.remove(journal);
      fs.syncdirectory(journal);
    }
  }

  filesystem& fs;
  pendingoutputs* pending;
  std::string journal;
  std::vector<std::string> names;
  std::vector<step> steps;
  struct place {
    std::string path, blame;
  };
  std::vector<place> touched;  // one name in each directory involved
  bool journalmade = false;
};

commitresult commitset(filesystem& fs, std::span<outputfile* const> files, pendingoutputs* pending,
                       const std::string& journal) {
  commitsequence commit(fs, files, pending, journal);
  if (commit.empty()) return commitresult::committed;
  // Taken before pending's mutex, so that a long wait for another program does not hold the mutex.
  // Destruction runs the other way: the mutex is released first, then the directory locks.
  const commitlocks locks(fs, commit.lockdirectories(), pending);
  std::optional<std::unique_lock<std::recursive_mutex>> guard;
  if (pending != nullptr) guard.emplace(pending->lock);
  commit.recoverearlier(locks);
  commit.keepearlier();
  commit.writejournal();
  if (commit.stopasked()) {
    commit.backout();
    return commitresult::stopped;
  }
  commit.renameall();
  commit.finish();
  return commitresult::committed;
}

void commitoutputs(filesystem& fs, std::span<outputfile* const> files, pendingoutputs* pending,
                   const std::string& journal) {
  // stopped comes only from stopasked, which needs a pending that is not null. By now commitset
  // has returned, so no lock is held during the wait.
  if (commitset(fs, files, pending, journal) == commitresult::stopped) pending->awaitstop();
}

recovery recoveroutputs(filesystem& fs, const std::vector<std::string>& names, const std::string& journal,
                        repairer who, pendingoutputs* pending) {
  recovery r;
  // Stored in the result so that the locks outlive this call, and set before recoverheld, which
  // asks them what is held.
  r.locks = std::make_unique<commitlocks>(fs, directoriesof(fs, names, journal), pending);
  recoverheld(fs, names, journal, who, *r.locks, true, r);
  return r;
}

}  // namespace zoomqt
