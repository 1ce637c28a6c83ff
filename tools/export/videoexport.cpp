// FFmpeg's libraries encoding into memory: the muxer writes and seeks in a
// byte vector (an MP4's index is written at its end and then moved to the
// front), and the whole file goes out through the atomic writer like every
// export.
#include "export/videoexport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "files/atomicwrite.h"
#include "files/outputerror.h"

namespace zoomqt {

namespace {

constexpr int IOBUFFER = 1 << 16;

std::string averror(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void check(int result, const char* step) {
  if (result < 0) throw outputerror(std::string("FFmpeg could not ") + step + ": " + averror(result));
}

// A seekable file in memory for the muxer.
struct memoryfile {
  std::vector<std::uint8_t> bytes;
  std::int64_t at = 0;

  static int write(void* opaque, std::uint8_t* data, int length) {
    auto* f = static_cast<memoryfile*>(opaque);
    const auto end = static_cast<std::size_t>(f->at) + static_cast<std::size_t>(length);
    if (end > f->bytes.size()) f->bytes.resize(end);
    std::copy_n(data, length, f->bytes.begin() + f->at);
    f->at = static_cast<std::int64_t>(end);
    return length;
  }

  static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
    auto* f = static_cast<memoryfile*>(opaque);
    const auto size = static_cast<std::int64_t>(f->bytes.size());
    if (whence & AVSEEK_SIZE) return size;
    std::int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: to = offset; break;
      case SEEK_CUR: to = f->at + offset; break;
      case SEEK_END: to = size + offset; break;
      default: return AVERROR(EINVAL);
    }
    if (to < 0) return AVERROR(EINVAL);
    f->at = to;
    return to;
  }
};

// Everything one encoding holds, freed in one place whatever happens.
struct encoding {
  AVFormatContext* container = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* coder = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* converter = nullptr;
  AVStream* stream = nullptr;

  ~encoding() {
    sws_freeContext(converter);
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&coder);
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
    avformat_free_context(container);
  }

  // Hands every packet the coder has ready to the muxer; the picture whose
  // time is lastpts lasts lastticks.
  void drain(std::int64_t lastpts, std::int64_t lastticks) {
    for (;;) {
      const int got = avcodec_receive_packet(coder, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      check(got, "encode a frame");
      // Every frame lasts one tick; a muxer that is not told so gives the
      // last frame no time at all, and players drop it.
      if (packet->duration == 0) packet->duration = 1;
      if (packet->pts == lastpts) packet->duration = lastticks;
      av_packet_rescale_ts(packet, coder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      check(av_interleaved_write_frame(container, packet), "write a frame");
    }
  }
};

const AVCodec* findcoder(videoformat format) {
  if (format == videoformat::ffv1mkv) return avcodec_find_encoder(AV_CODEC_ID_FFV1);
  // Debian's libavcodec is built with libx264; another H.264 encoder will do.
  const AVCodec* coder = avcodec_find_encoder_by_name("libx264");
  return coder != nullptr ? coder : avcodec_find_encoder(AV_CODEC_ID_H264);
}

// The picture's colours into the frame: as bytes B, G, R, 0 for FFV1
// (lossless), through swscale to yuv420p for H.264.
void fill(encoding& e, const colouredpicture& frame, videoformat format, std::vector<std::uint8_t>& rgb) {
  const indexedpicture& p = frame.picture;
  check(av_frame_make_writable(e.picture), "get a frame ready");
  if (format == videoformat::ffv1mkv) {
    for (int y = 0; y < p.height; ++y) {
      std::uint8_t* row = e.picture->data[0] + static_cast<std::ptrdiff_t>(y) * e.picture->linesize[0];
      for (int x = 0; x < p.width; ++x) {
        const rgb8 c = frame.palette[p.at(x, y)];
        row[4 * x] = c.blue;
        row[4 * x + 1] = c.green;
        row[4 * x + 2] = c.red;
        row[4 * x + 3] = 0;
      }
    }
    return;
  }
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    const rgb8 c = frame.palette[p.pixels[i]];
    rgb[3 * i] = c.red;
    rgb[3 * i + 1] = c.green;
    rgb[3 * i + 2] = c.blue;
  }
  const std::uint8_t* source[] = {rgb.data()};
  const int sourcestride[] = {3 * p.width};
  sws_scale(e.converter, source, sourcestride, 0, p.height, e.picture->data, e.picture->linesize);
}

}  // namespace

bool videoavailable() { return true; }

std::optional<videoformat> videoformatfor(const std::string& name) {
  if (name == STANDARDOUTPUT) return videoformat::h264mp4;
  if (name.size() < 4) return std::nullopt;
  std::string ending = name.substr(name.size() - 4);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == ".mp4") return videoformat::h264mp4;
  if (ending == ".mkv") return videoformat::ffv1mkv;
  return std::nullopt;
}

std::vector<std::uint8_t> encodevideo(const std::vector<colouredpicture>& frames, int scale, videoformat format,
                                      int framespersecond, int lasthold) {
  if (frames.empty()) throw outputerror("a video needs at least one frame");
  const int width = frames[0].picture.width * scale, height = frames[0].picture.height * scale;
  if (width % 2 != 0 || height % 2 != 0) throw outputerror("a video's width and height must be even");
  const bool lossless = format == videoformat::ffv1mkv;
  // The libraries' own log lines would break the tools' one line per
  // problem; every failure comes back here as a status and is said once.
  av_log_set_level(AV_LOG_QUIET);
  memoryfile file;
  encoding e;
  check(avformat_alloc_output_context2(&e.container, nullptr, lossless ? "matroska" : "mp4", nullptr),
        "start the container");
  // The same frames give the same file, whatever the library's version.
  e.container->flags |= AVFMT_FLAG_BITEXACT;
  const AVCodec* codec = findcoder(format);
  if (codec == nullptr) throw outputerror(lossless ? "FFmpeg has no FFV1 encoder" : "FFmpeg has no H.264 encoder");
  e.stream = avformat_new_stream(e.container, nullptr);
  e.coder = avcodec_alloc_context3(codec);
  e.picture = av_frame_alloc();
  e.packet = av_packet_alloc();
  if (e.stream == nullptr || e.coder == nullptr || e.picture == nullptr || e.packet == nullptr)
    throw outputerror("FFmpeg could not start: out of memory");

  e.coder->width = width;
  e.coder->height = height;
  e.coder->time_base = AVRational{1, framespersecond};
  e.coder->framerate = AVRational{framespersecond, 1};
  e.coder->pix_fmt = lossless ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
  e.coder->flags |= AV_CODEC_FLAG_BITEXACT;
  if (!lossless) {
    // swscale's conversion below: BT.601 in the limited range.
    e.coder->colorspace = AVCOL_SPC_SMPTE170M;
    e.coder->color_range = AVCOL_RANGE_MPEG;
  }
  if (e.container->oformat->flags & AVFMT_GLOBALHEADER) e.coder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* settings = nullptr;
  if (std::strcmp(codec->name, "libx264") == 0) {
    av_dict_set(&settings, "preset", "medium", 0);
    av_dict_set(&settings, "crf", "18", 0);  // sharp enough for single-pixel detail
  }
  const int opened = avcodec_open2(e.coder, codec, &settings);
  av_dict_free(&settings);
  check(opened, lossless ? "open the FFV1 encoder" : "open the H.264 encoder");
  check(avcodec_parameters_from_context(e.stream->codecpar, e.coder), "describe the stream");
  e.stream->time_base = e.coder->time_base;

  auto* buffer = static_cast<unsigned char*>(av_malloc(IOBUFFER));
  if (buffer == nullptr) throw outputerror("FFmpeg could not start: out of memory");
  e.io = avio_alloc_context(buffer, IOBUFFER, 1, &file, nullptr, memoryfile::write, memoryfile::seek);
  if (e.io == nullptr) {
    av_free(buffer);
    throw outputerror("FFmpeg could not start: out of memory");
  }
  e.container->pb = e.io;
  e.container->flags |= AVFMT_FLAG_CUSTOM_IO;
  check(avformat_write_header(e.container, nullptr), "write the container's header");

  e.picture->format = e.coder->pix_fmt;
  e.picture->width = width;
  e.picture->height = height;
  check(av_frame_get_buffer(e.picture, 0), "make a frame");
  const auto lastpts = static_cast<std::int64_t>(frames.size()) - 1;
  // At least the one tick every frame has.
  const std::int64_t lastticks = std::max<std::int64_t>(1, std::int64_t{lasthold} * framespersecond / 100);
  std::vector<std::uint8_t> rgb;
  if (!lossless) {
    e.converter = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                                 SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (e.converter == nullptr) throw outputerror("swscale could not convert RGB to yuv420p");
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
  }
  for (std::size_t k = 0; k < frames.size(); ++k) {
    if (frames[k].picture.width * scale != width || frames[k].picture.height * scale != height)
      throw outputerror("the frames of a video must all have one size");
    // One frame scaled at a time: a long video needs no more memory than
    // its frames and its file.
    fill(e, {scaledpicture(frames[k].picture, scale), frames[k].palette}, format, rgb);
    e.picture->pts = static_cast<std::int64_t>(k);
    check(avcodec_send_frame(e.coder, e.picture), "encode a frame");
    e.drain(lastpts, lastticks);
  }
  check(avcodec_send_frame(e.coder, nullptr), "finish encoding");
  e.drain(lastpts, lastticks);
  check(av_write_trailer(e.container), "finish the container");
  avio_flush(e.io);
  if (lossless) return std::move(file.bytes);
  return movemoovfirst(std::move(file.bytes));
}

namespace {

// ISO base media boxes: a 32-bit big-endian size (1: a 64-bit size follows
// the type; 0: to the end), a four-character type, the contents.
struct box {
  std::size_t at = 0, size = 0, header = 8;
  std::string type;
};

std::uint64_t bigendian(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + i];
  return v;
}

void putbigendian(std::vector<std::uint8_t>& b, std::size_t at, int bytes, std::uint64_t v) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) b[at + i] = static_cast<std::uint8_t>(v);
}

// The boxes from begin to end, in order; a box that runs past end is refused.
std::vector<box> boxesin(const std::vector<std::uint8_t>& b, std::size_t begin, std::size_t end) {
  std::vector<box> out;
  for (std::size_t at = begin; at + 8 <= end;) {
    box x;
    x.at = at;
    x.size = static_cast<std::size_t>(bigendian(b, at, 4));
    x.type.assign(reinterpret_cast<const char*>(&b[at + 4]), 4);
    if (x.size == 1) {
      if (at + 16 > end) throw outputerror("an MP4 box is cut short");
      x.size = static_cast<std::size_t>(bigendian(b, at + 8, 8));
      x.header = 16;
    } else if (x.size == 0) {
      x.size = end - at;
    }
    if (x.size < x.header || x.size > end - at) throw outputerror("an MP4 box runs past its parent");
    out.push_back(x);
    at += x.size;
  }
  return out;
}

// Every chunk offset under the box (stco: 32-bit, co64: 64-bit) moved by shift.
void shiftchunkoffsets(std::vector<std::uint8_t>& b, const box& parent, std::size_t shift) {
  for (const box& child : boxesin(b, parent.at + parent.header, parent.at + parent.size)) {
    if (child.type == "trak" || child.type == "mdia" || child.type == "minf" || child.type == "stbl") {
      shiftchunkoffsets(b, child, shift);
      continue;
    }
    if (child.type != "stco" && child.type != "co64") continue;
    const int width = child.type == "stco" ? 4 : 8;
    const std::size_t table = child.at + child.header + 8;  // version and flags, entry count
    const std::uint64_t entries = bigendian(b, child.at + child.header + 4, 4);
    if (table + entries * width > child.at + child.size) throw outputerror("an MP4 chunk table runs past its box");
    for (std::uint64_t i = 0; i < entries; ++i) {
      const std::size_t at = table + static_cast<std::size_t>(i) * width;
      const std::uint64_t moved = bigendian(b, at, width) + shift;
      if (width == 4 && moved > 0xffffffffu) throw outputerror("an MP4 chunk offset no longer fits in 32 bits");
      putbigendian(b, at, width, moved);
    }
  }
}

}  // namespace

std::vector<std::uint8_t> movemoovfirst(std::vector<std::uint8_t> mp4) {
  const std::vector<box> top = boxesin(mp4, 0, mp4.size());
  const auto find = [&top](const char* type) {
    return std::find_if(top.begin(), top.end(), [type](const box& x) { return x.type == type; });
  };
  const auto moov = find("moov"), mdat = find("mdat");
  if (moov == top.end() || mdat == top.end() || moov < mdat) return mp4;
  // moov goes just before mdat; everything from mdat to moov moves down by
  // moov's size, and so does every offset into it.
  shiftchunkoffsets(mp4, *moov, moov->size);
  std::vector<std::uint8_t> out(mp4.begin(), mp4.begin() + static_cast<std::ptrdiff_t>(mdat->at));
  out.insert(out.end(), mp4.begin() + static_cast<std::ptrdiff_t>(moov->at),
             mp4.begin() + static_cast<std::ptrdiff_t>(moov->at + moov->size));
  out.insert(out.end(), mp4.begin() + static_cast<std::ptrdiff_t>(mdat->at),
             mp4.begin() + static_cast<std::ptrdiff_t>(moov->at));
  out.insert(out.end(), mp4.begin() + static_cast<std::ptrdiff_t>(moov->at + moov->size), mp4.end());
  return out;
}

}  // namespace zoomqt
