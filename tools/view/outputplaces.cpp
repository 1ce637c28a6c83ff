// The viewer's output places.
#include "view/outputplaces.h"

namespace zoomqt {

std::optional<std::string> outputplaceproblem(const vieweroptions& o, const std::string& here,
                                              const pathfacts& facts) {
  if (!o.screen)
    if (const auto why = directoryproblem(".", facts))
      return "cannot write the run's files in " + here + ": " + *why + " (-C DIR runs zoomqt in DIR)";
  struct place {
    const char* option;
    const std::optional<std::string>& path;
    outputkind kind;
  };
  const std::optional<std::string> video =
      o.exports.video.empty() ? std::nullopt : std::optional<std::string>(o.exports.video);
  const place places[] = {
      {"--png", o.png, outputkind::file},
      {"--frames", o.frames, outputkind::directory},
      {"--gif", o.gif, outputkind::file},
      {"--video", video, outputkind::file},
  };
  for (const place& p : places)
    if (p.path)
      if (const auto why = outputproblem(*p.path, p.kind, facts))
        return std::string(p.option) + " " + *p.path + ": " + *why;
  return std::nullopt;
}

}  // namespace zoomqt
