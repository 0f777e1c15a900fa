// The pipeline: RGB frame -> (nearest-neighbour to the output size, padded to even) ->
// the encoder's pixel format (libswscale) -> encoder (libavcodec) -> muxer (libavformat)
// -> an AVIOContext of our own that writes to the atomic file's stream.
//
// Each frame is held back until the next one arrives, so that its duration is known when
// it goes to the encoder; packets come out reordered and late, and find their duration
// by their timestamp. The last frame's duration is what makes the recording end at the
// run's end: players and ffprobe take the length from it.
#include "host/capture/video_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <thread>
#include <vector>

#include "host/capture/atomic_file.h"
#include "host/cli/record_format.h"
#include "platform/emulated/timing.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace host {
namespace {

namespace timing = emu::timing;

// Ticks of the recording: a mode 13h frame lasts a whole number of them.
constexpr std::int64_t frame_dots = std::int64_t(timing::mode_13h.dots_per_frame());
constexpr std::int64_t ticks_per_s =
    timing::mode_13h.dot_hz / std::gcd(frame_dots, timing::mode_13h.dot_hz);
constexpr std::int64_t ticks_per_frame = frame_dots / std::gcd(frame_dots, timing::mode_13h.dot_hz);
static_assert(ticks_per_s == 125'875 && ticks_per_frame == 1'796);
static_assert(ticks_per_s <= 0x7FFFFFFF, "MP4 keeps the time base in 32 bits");

struct encoding {
    record_format format;
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;
    bool even;  // 4:2:0 needs an even size
    // Encoder settings, "name=value:name=value": for a headless run, and for a window's
    // run, whose encoder must keep up with 70 frames a second beside the window.
    const char* settings;
    const char* live_settings;
};

// H.264: x264's own defaults (medium speed, quality 23). VP9: constant quality at
// libvpx's fastest good-quality speed, which encodes slower than real time on a few cores,
// or its real-time speed (files about a third larger) beside a window. Lossless: FFV1 in
// RGB with its range coder and large contexts, in slices for threads; on these pictures it
// is smaller and faster than x264's lossless RGB, and far faster than the block-motion
// codecs that take palettes.
constexpr encoding formats[] = {
    {record_format::mp4, "mp4", "libx264", AV_PIX_FMT_YUV420P, true, "preset=medium:crf=23",
     "preset=medium:crf=23"},
    {record_format::webm, "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, true,
     "crf=35:b=0:deadline=good:cpu-used=5:row-mt=1:tile-columns=1",
     "crf=40:b=0:deadline=realtime:cpu-used=8:row-mt=1:tile-columns=1"},
    {record_format::mkv, "matroska", "ffv1", AV_PIX_FMT_BGR0, false,
     "level=3:coder=1:context=1:slices=16", "level=3:coder=1:context=1:slices=16"},
};

// libswscale's vector code reads past the end of a row, so it only ever reads rows of
// ours: strides rounded up to 64 bytes, with a row's worth of slack after the last.
constexpr std::size_t stride_for(std::uint32_t width) {
    return (3 * std::size_t(width) + 63) & ~std::size_t(63);
}
void hold_rows(std::vector<std::uint8_t>& buffer, std::uint32_t width, std::uint32_t height) {
    buffer.assign(stride_for(width) * (std::size_t(height) + 1), 0);
}

std::string av_text(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace

struct video_writer::state {
    ~state() { release(); }

    // Set up by open.
    atomic_file file;
    AVIOContext* io = nullptr;
    AVFormatContext* muxer = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;     // any frame size -> the output size, nearest
    SwsContext* converter = nullptr;  // padded RGB -> the encoder's pixels
    AVFrame* held = nullptr;          // the latest frame, waiting for its duration
    AVFrame* next = nullptr;          // scratch for the frame being added
    AVPacket* packet = nullptr;
    std::uint32_t width = 0, height = 0;       // the output size
    std::uint32_t padded_w = 0, padded_h = 0;  // what the encoder sees
    std::vector<std::uint8_t> source;          // a frame of another size, before sampling
    std::vector<std::uint8_t> staging;         // the padded size in RGB, black outside the picture

    // The recording so far.
    bool have_held = false;
    emu::picoseconds first_at{};
    std::int64_t held_pts = 0;
    std::map<std::int64_t, std::int64_t> duration_of;  // pts -> ticks, until its packet is out
    std::string path;
    std::string reason;  // what went wrong first, and the line that names the file
    std::string error;

    bool fail(const std::string& what, int code = 0) {
        if (error.empty()) {
            // A system call's failure says most; FFmpeg's own words otherwise.
            reason = file.write_errno() ? std::strerror(file.write_errno())
                     : code             ? what + ": " + av_text(code)
                                        : what;
            error = "cannot write " + path + ": " + reason;
        }
        return false;
    }

    std::int64_t ticks(emu::picoseconds at) const {
        const __int128 t = std::max(at - first_at, emu::picoseconds{}).count();
        constexpr __int128 ps_per_s = timing::second.count();
        return std::int64_t((t * ticks_per_s + ps_per_s / 2) / ps_per_s);
    }

    bool convert(const monitor::image& in, AVFrame* out);
    bool encode(AVFrame* frame);  // nullptr drains the encoder
    bool write_packets();
    void release();
};

namespace {

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using io_bytes = const std::uint8_t*;
#else
using io_bytes = std::uint8_t*;
#endif

int write_to_file(void* opaque, io_bytes data, int size) {
    std::FILE* f = static_cast<std::FILE*>(opaque);
    if (std::fwrite(data, 1, std::size_t(size), f) != std::size_t(size))
        return AVERROR(errno ? errno : EIO);
    return size;
}

std::int64_t seek_in_file(void* opaque, std::int64_t offset, int whence) {
    std::FILE* f = static_cast<std::FILE*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        const off_t here = ftello(f);
        if (here < 0 || fseeko(f, 0, SEEK_END) != 0) return AVERROR(errno);
        const off_t size = ftello(f);
        if (fseeko(f, here, SEEK_SET) != 0) return AVERROR(errno);
        return size;
    }
    if (fseeko(f, off_t(offset), whence) != 0) return AVERROR(errno);
    return ftello(f);
}

}  // namespace

bool video_writer::state::convert(const monitor::image& in, AVFrame* out) {
    const std::size_t in_row = 3 * std::size_t(in.width);
    const bool usable = in.width > 0 && in.height > 0 && in.rgb.size() >= in_row * in.height;
    if (!usable) {
        std::fill(staging.begin(), staging.end(), 0);
    } else {
        const bool as_is = in.width == padded_w && in.height == padded_h;
        std::vector<std::uint8_t>& rows = as_is ? staging : source;
        const std::size_t stride = stride_for(in.width);
        if (!as_is && rows.size() != stride * (std::size_t(in.height) + 1))
            hold_rows(rows, in.width, in.height);
        for (std::uint32_t y = 0; y < in.height; ++y)
            std::memcpy(&rows[y * stride], &in.rgb[y * in_row], in_row);
        if (!as_is) {
            // To the output size, nearest; an odd size's padding stays black.
            scaler = sws_getCachedContext(scaler, int(in.width), int(in.height), AV_PIX_FMT_RGB24,
                                          int(width), int(height), AV_PIX_FMT_RGB24, SWS_POINT,
                                          nullptr, nullptr, nullptr);
            if (!scaler) return fail("cannot scale a frame for the video");
            const std::uint8_t* src = rows.data();
            const int src_stride = int(stride);
            std::uint8_t* dst = staging.data();
            const int dst_stride = int(stride_for(padded_w));
            sws_scale(scaler, &src, &src_stride, 0, int(in.height), &dst, &dst_stride);
        }
    }
    if (const int e = av_frame_make_writable(out); e < 0)
        return fail("out of memory for a video frame", e);
    const std::uint8_t* src = staging.data();
    const int src_stride = int(stride_for(padded_w));
    sws_scale(converter, &src, &src_stride, 0, int(padded_h), out->data, out->linesize);
    return true;
}

bool video_writer::state::encode(AVFrame* frame) {
    if (const int e = avcodec_send_frame(encoder, frame); e < 0)
        return fail("cannot encode a video frame", e);
    return write_packets();
}

bool video_writer::state::write_packets() {
    for (;;) {
        const int got = avcodec_receive_packet(encoder, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return fail("cannot encode a video frame", got);
        const auto d = duration_of.find(packet->pts);
        if (d != duration_of.end()) {
            packet->duration = d->second;
            duration_of.erase(d);
        }
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int put = av_interleaved_write_frame(muxer, packet);
        av_packet_unref(packet);
        if (put < 0) return fail("cannot write the video", put);
    }
}

void video_writer::state::release() {
    av_packet_free(&packet);
    av_frame_free(&held);
    av_frame_free(&next);
    sws_freeContext(scaler);
    scaler = nullptr;
    sws_freeContext(converter);
    converter = nullptr;
    avcodec_free_context(&encoder);
    if (muxer) {
        avformat_free_context(muxer);
        muxer = nullptr;
        stream = nullptr;
    }
    if (io) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    duration_of.clear();
    have_held = false;
}

// ---- the recording --------------------------------------------------------------

video_writer::video_writer() = default;

video_writer::~video_writer() { abandon(); }

bool video_writer::recording() const { return s_ && s_->muxer; }

bool video_writer::has_frame() const { return s_ && s_->have_held; }

const std::string& video_writer::error() const {
    static const std::string none;
    return s_ ? s_->error : none;
}

std::string video_writer::open(const std::string& path, const video_options& options) {
    abandon();
    const record_format kind = record_format_for(path);
    const encoding* enc = nullptr;
    for (const encoding& f : formats)
        if (f.format == kind) enc = &f;
    // The encoders' own chatter (settings, statistics) is not for the terminal; errors
    // still show.
    av_log_set_level(AV_LOG_ERROR);
    if (!enc) return "cannot record " + path + ": not a .mp4, .webm or .mkv file";
    if (options.width == 0 || options.height == 0 || options.width > 8192 ||
        options.height > 8192 || options.pixel_aspect_num <= 0 || options.pixel_aspect_den <= 0)
        return "cannot record " + path + ": video size out of range";

    s_ = std::make_unique<state>();
    state& s = *s_;
    s.path = path;
    auto give_up = [this]() {
        const std::string e = s_->error;
        abandon();
        return e;
    };
    s.width = options.width;
    s.height = options.height;
    s.padded_w = enc->even ? (s.width + 1) & ~1u : s.width;
    s.padded_h = enc->even ? (s.height + 1) & ~1u : s.height;
    hold_rows(s.staging, s.padded_w, s.padded_h);

    const AVCodec* codec = avcodec_find_encoder_by_name(enc->encoder);
    if (!codec) return "cannot record " + path + ": FFmpeg has no " + enc->encoder + " encoder";
    if (write_result r = s.file.open(path); !r) return r.error;

    // Output through our stream, so the file is the atomic one.
    constexpr int io_size = 1 << 16;
    auto* io_buffer = static_cast<unsigned char*>(av_malloc(io_size));
    s.io = io_buffer ? avio_alloc_context(io_buffer, io_size, 1, s.file.stream(), nullptr,
                                          write_to_file, seek_in_file)
                     : nullptr;
    if (!s.io) {
        av_free(io_buffer);
        s.fail("out of memory for the video");
        return give_up();
    }
    if (const int e = avformat_alloc_output_context2(&s.muxer, nullptr, enc->muxer, nullptr);
        e < 0 || !s.muxer) {
        s.fail(std::string("cannot start the ") + enc->muxer + " file", e);
        return give_up();
    }
    s.muxer->pb = s.io;
    s.muxer->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;

    s.stream = avformat_new_stream(s.muxer, nullptr);
    s.encoder = avcodec_alloc_context3(codec);
    s.packet = av_packet_alloc();
    s.held = av_frame_alloc();
    s.next = av_frame_alloc();
    if (!s.stream || !s.encoder || !s.packet || !s.held || !s.next) {
        s.fail("out of memory for the video");
        return give_up();
    }
    AVCodecContext& c = *s.encoder;
    c.width = int(s.padded_w);
    c.height = int(s.padded_h);
    c.pix_fmt = enc->pixels;
    c.time_base = AVRational{1, int(ticks_per_s)};
    c.framerate = AVRational{int(ticks_per_s), int(ticks_per_frame)};
    c.sample_aspect_ratio = AVRational{options.pixel_aspect_num, options.pixel_aspect_den};
    c.thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    if (enc->pixels == AV_PIX_FMT_YUV420P) {
        // sRGB pictures in the usual studio-range BT.601 matrix, said so in the stream.
        c.color_range = AVCOL_RANGE_MPEG;
        c.colorspace = AVCOL_SPC_SMPTE170M;
        c.color_primaries = AVCOL_PRI_BT709;
        c.color_trc = AVCOL_TRC_IEC61966_2_1;
    } else {
        c.colorspace = AVCOL_SPC_RGB;
        c.color_trc = AVCOL_TRC_IEC61966_2_1;
        c.color_primaries = AVCOL_PRI_BT709;
    }
    if (s.muxer->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    c.flags |= AV_CODEC_FLAG_BITEXACT;

    AVDictionary* settings = nullptr;
    av_dict_parse_string(&settings, options.live ? enc->live_settings : enc->settings, "=", ":", 0);
    const int opened = avcodec_open2(s.encoder, codec, &settings);
    const AVDictionaryEntry* unused = av_dict_get(settings, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    const std::string unknown = unused ? unused->key : "";
    av_dict_free(&settings);
    if (opened >= 0 && !unknown.empty()) {
        s.fail(std::string("the ") + enc->encoder + " encoder has no setting " + unknown);
        return give_up();
    }
    if (opened < 0) {
        s.fail(std::string("cannot start the ") + enc->encoder + " encoder", opened);
        return give_up();
    }
    if (const int e = avcodec_parameters_from_context(s.stream->codecpar, s.encoder); e < 0) {
        s.fail("cannot start the video", e);
        return give_up();
    }
    s.stream->time_base = c.time_base;
    s.stream->sample_aspect_ratio = c.sample_aspect_ratio;
    s.stream->avg_frame_rate = c.framerate;  // Matroska's default duration: players show 70.09
    if (const int e = avformat_write_header(s.muxer, nullptr); e < 0) {
        s.fail("cannot write the video header", e);
        return give_up();
    }

    s.converter = sws_getContext(int(s.padded_w), int(s.padded_h), AV_PIX_FMT_RGB24,
                                 int(s.padded_w), int(s.padded_h), enc->pixels,
                                 SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr,
                                 nullptr, nullptr);
    if (s.converter && enc->pixels == AV_PIX_FMT_YUV420P) {
        const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(s.converter, bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16);
    }
    for (AVFrame* f : {s.held, s.next}) {
        f->format = enc->pixels;
        f->width = int(s.padded_w);
        f->height = int(s.padded_h);
        f->sample_aspect_ratio = c.sample_aspect_ratio;
        if (av_frame_get_buffer(f, 0) < 0) s.converter = (sws_freeContext(s.converter), nullptr);
    }
    if (!s.converter) {
        s.fail("out of memory for the video");
        return give_up();
    }
    return {};
}

void video_writer::add_frame(const monitor::image& frame, emu::picoseconds at) {
    if (!recording() || !s_->error.empty()) return;
    state& s = *s_;
    if (!s.have_held) s.first_at = at;
    std::int64_t pts = s.ticks(at);
    if (s.have_held && pts <= s.held_pts) pts = s.held_pts + 1;  // never two on one tick
    if (!s.convert(frame, s.next)) return;
    s.next->pts = pts;
    if (s.have_held) {
        s.duration_of[s.held_pts] = pts - s.held_pts;
        if (!s.encode(s.held)) return;
    }
    std::swap(s.held, s.next);
    s.held_pts = pts;
    s.have_held = true;
}

std::string video_writer::finish(emu::picoseconds end) {
    if (!recording()) return s_ && !s_->error.empty() ? s_->error : "no recording is open";
    state& s = *s_;
    if (s.error.empty() && !s.have_held) s.fail("no frame was recorded");
    if (s.error.empty()) {
        s.duration_of[s.held_pts] = std::max<std::int64_t>(s.ticks(end) - s.held_pts, 1);
        if (s.encode(s.held) && s.encode(nullptr)) {
            if (const int e = av_write_trailer(s.muxer); e < 0)
                s.fail("cannot finish the video", e);
            avio_flush(s.io);
            if (s.io->error < 0) s.fail("cannot write the video", s.io->error);
        }
    }
    const std::string failure = s.reason;
    s.release();
    const write_result placed = s.file.commit(failure);
    s_.reset();
    return placed.error;
}

void video_writer::abandon() {
    if (!s_) return;
    s_->release();
    s_->file.abandon();
    s_.reset();
}

}  // namespace host
