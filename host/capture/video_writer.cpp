// The pipeline: RGB frame -> (nearest-neighbour to the output size, padded to even) ->
// staged in RGB -> the encoder's pixel format (libswscale) -> encoder (libavcodec) ->
// muxer (libavformat) -> an AVIOContext of our own that writes to the atomic file's stream.
//
// Each frame is staged until the next one arrives, so that it is known how long it stays
// on the screen before it goes to the encoder: for its duration, or for the ticks of a
// standard rate that fall while it is up (none, one, or more). It is turned into the
// encoder's pixels only when it goes, so a frame that no tick takes costs only its copy.
// Packets come out reordered and late, and find their duration by their timestamp. The
// last frame's duration is what makes the recording end at the run's end: players and
// ffprobe take the length from it.
#include "host/capture/video_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <thread>
#include <vector>

#include "host/capture/atomic_file.h"
#include "host/capture/avio_stream.h"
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
    // The encoder's constant-quality setting (nullptr: lossless) and its value at each
    // video_quality, low to max.
    const char* quality_setting;
    std::array<int, 4> quality;
    const char* muxer_settings;
};

// H.264: x264 at its medium speed, High profile (what sharing sites and players expect);
// beside a window at a speed that keeps up with 70 HD frames a second. VP9: constant
// quality at libvpx's fastest good-quality speed, which encodes slower than real time on
// a few cores, or its real-time speed (files about a third larger) beside a window.
// Lossless: FFV1 in RGB with its range coder and large contexts, in slices for threads; on
// these pictures it is smaller and faster than x264's lossless RGB, and far faster than
// the block-motion codecs that take palettes. The quality steps are crf values: the
// default (high) keeps the picture above 40 dB PSNR against the lossless file.
constexpr encoding formats[] = {
    {record_format::mp4,
     "mp4",
     "libx264",
     AV_PIX_FMT_YUV420P,
     true,
     "preset=medium:profile=high",
     "preset=veryfast:profile=high",
     "crf",
     {28, 23, 18, 12},
     "movflags=+faststart"},
    {record_format::webm,
     "webm",
     "libvpx-vp9",
     AV_PIX_FMT_YUV420P,
     true,
     "b=0:deadline=good:cpu-used=5:row-mt=1:tile-columns=1",
     "b=0:deadline=realtime:cpu-used=8:row-mt=1:tile-columns=1",
     "crf",
     {45, 38, 31, 24},
     ""},
    {record_format::mkv,
     "matroska",
     "ffv1",
     AV_PIX_FMT_BGR0,
     false,
     "level=3:coder=1:context=1:slices=16",
     "level=3:coder=1:context=1:slices=16",
     nullptr,
     {},
     ""},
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
    AVFrame* picture = nullptr;       // the staged frame in the encoder's pixels
    AVPacket* packet = nullptr;
    std::uint32_t width = 0, height = 0;       // the output size
    std::uint32_t padded_w = 0, padded_h = 0;  // what the encoder sees
    int rate = 0;                              // frames a second; 0: each frame at its time
    std::vector<std::uint8_t> source;          // a frame of another size, before sampling
    std::vector<std::uint8_t> staging;  // the latest frame, padded, black outside the picture
    std::atomic<std::uint64_t>* bytes = nullptr;  // the file's size so far, for anyone
    std::int64_t position = 0;                    // where the muxer writes next
    std::FILE* reader = nullptr;                  // MP4's second pass reads the file here

    // The recording so far.
    bool have_staged = false;
    bool picture_current = false;  // `picture` holds what `staging` holds
    emu::picoseconds first_at{};
    std::int64_t staged_pts = 0;  // each frame at its time: the staged frame's tick
    std::int64_t next_tick = 0;   // at a rate: the number of the next frame of the file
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

    // A system call of our own failed: its reason, as for the file's writes.
    bool fail_system(int e) {
        if (error.empty()) {
            reason = std::strerror(e ? e : EIO);
            error = "cannot write " + path + ": " + reason;
        }
        return false;
    }

    std::int64_t ticks(emu::picoseconds at) const {
        const __int128 t = std::max(at - first_at, emu::picoseconds{}).count();
        constexpr __int128 ps_per_s = timing::second.count();
        return std::int64_t((t * ticks_per_s + ps_per_s / 2) / ps_per_s);
    }
    // At a rate: whether the file's frame `tick` comes before virtual time `at`.
    bool tick_before(std::int64_t tick, emu::picoseconds at) const {
        const __int128 since = (at - first_at).count();
        return __int128(tick) * timing::second.count() < since * rate;
    }

    // Opening's steps, in order; false with the error said.
    bool open_muxer(const encoding& enc);
    bool make_parts(const AVCodec* codec);
    void describe_pictures(const encoding& enc, const video_options& options);
    bool open_encoder(const AVCodec* codec, const encoding& enc, bool live, int quality);
    bool write_header(const encoding& enc);
    bool make_converter(const encoding& enc);

    void stage(const monitor::image& in);
    bool send(std::int64_t pts, std::int64_t duration);  // the staged frame
    bool send_ticks_before(emu::picoseconds at);         // at a rate
    bool encode(AVFrame* frame);                         // nullptr drains the encoder
    bool write_packets();
    void release();
    void close_reader();

    // The muxer's stream: the atomic file's, with its size kept for bytes_so_far.
    static int write_out(void* self, io_bytes data, int size);
    static int read_back(void* self, std::uint8_t* data, int size);
    static std::int64_t seek_back(void* self, std::int64_t offset, int whence);
    static std::int64_t seek_out(void* self, std::int64_t offset, int whence);
    // MP4's second pass reads the file back while it writes it again, moved on by its
    // index: through a reader of the same atomic file, never a file of FFmpeg's opening.
    static int open_second_pass(AVFormatContext* muxer, AVIOContext** pb, const char* url,
                                int flags, AVDictionary** options);
    static void close_second_pass(AVFormatContext* muxer, AVIOContext* pb);
#if LIBAVFORMAT_VERSION_MAJOR >= 60
    static int close_second_pass_2(AVFormatContext* muxer, AVIOContext* pb) {
        close_second_pass(muxer, pb);
        return 0;
    }
#endif
};

int video_writer::state::write_out(void* self, io_bytes data, int size) {
    state& s = *static_cast<state*>(self);
    if (std::fwrite(data, 1, std::size_t(size), s.file.stream()) != std::size_t(size))
        return AVERROR(errno ? errno : EIO);
    s.position += size;
    if (std::uint64_t(s.position) > s.bytes->load()) s.bytes->store(std::uint64_t(s.position));
    return size;
}

std::int64_t video_writer::state::seek_out(void* self, std::int64_t offset, int whence) {
    state& s = *static_cast<state*>(self);
    const std::int64_t at = seek_in_file(s.file.stream(), offset, whence);
    if (at >= 0 && (whence & ~AVSEEK_FORCE) != AVSEEK_SIZE) s.position = at;
    return at;
}

int video_writer::state::open_second_pass(AVFormatContext* muxer, AVIOContext** pb, const char*,
                                          int flags, AVDictionary**) {
    state& s = *static_cast<state*>(muxer->opaque);
    if (flags & AVIO_FLAG_WRITE) return AVERROR(EPERM);
    if (s.reader) return AVERROR(EBUSY);
    s.reader = s.file.open_reader();
    if (!s.reader) {
        const int e = errno ? errno : EIO;
        s.fail_system(e);
        return AVERROR(e);
    }
    *pb = new_io(&s, read_back, nullptr, seek_back);
    if (*pb) return 0;
    s.close_reader();
    return AVERROR(ENOMEM);
}

void video_writer::state::close_second_pass(AVFormatContext* muxer, AVIOContext* pb) {
    if (!pb) return;
    static_cast<state*>(muxer->opaque)->close_reader();
    free_io(pb);
}

void video_writer::state::close_reader() {
    if (!reader) return;
    // A reader that will not close may have read wrong: the file is not to be trusted.
    if (std::fclose(reader) != 0) fail_system(errno);
    reader = nullptr;
}

// The muxer stops moving data at a failed read as if the file had ended there, and
// finishes without a word: the failure is noted here, so that no such file gets a name.
int video_writer::state::read_back(void* self, std::uint8_t* data, int size) {
    state& s = *static_cast<state*>(self);
    errno = 0;
    const std::size_t n = std::fread(data, 1, std::size_t(size), s.reader);
    if (n > 0) return int(n);
    if (!std::ferror(s.reader)) return AVERROR_EOF;
    const int e = errno ? errno : EIO;
    s.fail_system(e);
    return AVERROR(e);
}

std::int64_t video_writer::state::seek_back(void* self, std::int64_t offset, int whence) {
    return seek_in_file(static_cast<state*>(self)->reader, offset, whence);
}

// The frame in `staging`, at the padded size: as it is when it has that size, else
// sampled to the output size with the padding left black.
void video_writer::state::stage(const monitor::image& in) {
    picture_current = false;
    const std::size_t in_row = 3 * std::size_t(in.width);
    const bool usable = in.width > 0 && in.height > 0 && in.rgb.size() >= in_row * in.height;
    if (!usable) {
        std::fill(staging.begin(), staging.end(), 0);
        return;
    }
    const bool as_is = in.width == padded_w && in.height == padded_h;
    std::vector<std::uint8_t>& rows = as_is ? staging : source;
    const std::size_t stride = stride_for(in.width);
    if (!as_is && rows.size() != stride * (std::size_t(in.height) + 1))
        hold_rows(rows, in.width, in.height);
    for (std::uint32_t y = 0; y < in.height; ++y)
        std::memcpy(&rows[y * stride], &in.rgb[y * in_row], in_row);
    if (as_is) return;
    scaler =
        sws_getCachedContext(scaler, int(in.width), int(in.height), AV_PIX_FMT_RGB24, int(width),
                             int(height), AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler) {
        fail("cannot scale a frame for the video");
        return;
    }
    const std::uint8_t* src = rows.data();
    const int src_stride = int(stride);
    std::uint8_t* dst = staging.data();
    const int dst_stride = int(stride_for(padded_w));
    sws_scale(scaler, &src, &src_stride, 0, int(in.height), &dst, &dst_stride);
}

bool video_writer::state::send(std::int64_t pts, std::int64_t duration) {
    if (!picture_current) {
        if (const int e = av_frame_make_writable(picture); e < 0)
            return fail("out of memory for a video frame", e);
        const std::uint8_t* src = staging.data();
        const int src_stride = int(stride_for(padded_w));
        sws_scale(converter, &src, &src_stride, 0, int(padded_h), picture->data, picture->linesize);
        picture_current = true;
    }
    picture->pts = pts;
    if (rate == 0) duration_of[pts] = duration;
    return encode(picture);
}

bool video_writer::state::send_ticks_before(emu::picoseconds at) {
    for (; tick_before(next_tick, at); ++next_tick)
        if (!send(next_tick, 1)) return false;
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
        if (rate != 0) {
            packet->duration = 1;
        } else if (const auto d = duration_of.find(packet->pts); d != duration_of.end()) {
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
    av_frame_free(&picture);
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
    free_io(io);
    close_reader();
    duration_of.clear();
    have_staged = false;
}

// ---- opening, step by step: each says why it failed, and open gives up -----------

// The muxer, writing through our stream so that the file is the atomic one, and reading
// MP4's second pass back through it.
bool video_writer::state::open_muxer(const encoding& enc) {
    io = new_io(this, nullptr, write_out, seek_out);
    if (!io) return fail("out of memory for the video");
    if (const int e = avformat_alloc_output_context2(&muxer, nullptr, enc.muxer, nullptr);
        e < 0 || !muxer)
        return fail(std::string("cannot start the ") + enc.muxer + " file", e);
    muxer->pb = io;
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    muxer->opaque = this;
    muxer->io_open = open_second_pass;
#if LIBAVFORMAT_VERSION_MAJOR >= 60
    muxer->io_close2 = close_second_pass_2;
#else
    muxer->io_close = close_second_pass;
#endif
    return true;
}

bool video_writer::state::make_parts(const AVCodec* codec) {
    stream = avformat_new_stream(muxer, nullptr);
    encoder = avcodec_alloc_context3(codec);
    packet = av_packet_alloc();
    picture = av_frame_alloc();
    if (!stream || !encoder || !packet || !picture) return fail("out of memory for the video");
    return true;
}

// The encoder's size, clock, pixel shape and colour tags.
void video_writer::state::describe_pictures(const encoding& enc, const video_options& options) {
    AVCodecContext& c = *encoder;
    c.width = int(padded_w);
    c.height = int(padded_h);
    c.pix_fmt = enc.pixels;
    if (rate == 0) {
        c.time_base = AVRational{1, int(ticks_per_s)};
        c.framerate = AVRational{int(ticks_per_s), int(ticks_per_frame)};
    } else {
        c.time_base = AVRational{1, rate};
        c.framerate = AVRational{rate, 1};
    }
    c.sample_aspect_ratio = AVRational{options.pixel_aspect_num, options.pixel_aspect_den};
    c.thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    if (enc.pixels == AV_PIX_FMT_YUV420P) {
        // BT.709 in studio range, as the converter makes it and as HD video is expected to
        // be: a player that reads the tags and one that guesses agree.
        c.color_range = AVCOL_RANGE_MPEG;
        c.colorspace = AVCOL_SPC_BT709;
        c.color_primaries = AVCOL_PRI_BT709;
        c.color_trc = AVCOL_TRC_BT709;
    } else {
        c.colorspace = AVCOL_SPC_RGB;
        c.color_trc = AVCOL_TRC_IEC61966_2_1;
        c.color_primaries = AVCOL_PRI_BT709;
    }
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    c.flags |= AV_CODEC_FLAG_BITEXACT;
}

// The encoder with its settings and quality; a setting it does not know is an error.
bool video_writer::state::open_encoder(const AVCodec* codec, const encoding& enc, bool live,
                                       int quality) {
    AVDictionary* settings = nullptr;
    av_dict_parse_string(&settings, live ? enc.live_settings : enc.settings, "=", ":", 0);
    if (enc.quality_setting)
        av_dict_set_int(&settings, enc.quality_setting, enc.quality[std::size_t(quality)], 0);
    const int opened = avcodec_open2(encoder, codec, &settings);
    const AVDictionaryEntry* unused = av_dict_get(settings, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    const std::string unknown = unused ? unused->key : "";
    av_dict_free(&settings);
    if (opened >= 0 && !unknown.empty())
        return fail(std::string("the ") + enc.encoder + " encoder has no setting " + unknown);
    if (opened < 0)
        return fail(std::string("cannot start the ") + enc.encoder + " encoder", opened);
    return true;
}

// The stream takes the encoder's parameters and tags, and the file its header.
bool video_writer::state::write_header(const encoding& enc) {
    if (const int e = avcodec_parameters_from_context(stream->codecpar, encoder); e < 0)
        return fail("cannot start the video", e);
    stream->time_base = encoder->time_base;
    stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
    stream->avg_frame_rate = encoder->framerate;  // Matroska's default duration: players show 70.09
    AVDictionary* muxing = nullptr;
    av_dict_parse_string(&muxing, enc.muxer_settings, "=", ":", 0);
    const int headed = avformat_write_header(muxer, &muxing);
    av_dict_free(&muxing);
    if (headed < 0) return fail("cannot write the video header", headed);
    return true;
}

// The scaler from padded RGB to the encoder's pixels, and the picture it fills.
bool video_writer::state::make_converter(const encoding& enc) {
    converter = sws_getContext(
        int(padded_w), int(padded_h), AV_PIX_FMT_RGB24, int(padded_w), int(padded_h), enc.pixels,
        SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    if (converter && enc.pixels == AV_PIX_FMT_YUV420P) {
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    picture->format = enc.pixels;
    picture->width = int(padded_w);
    picture->height = int(padded_h);
    picture->sample_aspect_ratio = encoder->sample_aspect_ratio;
    if (av_frame_get_buffer(picture, 0) < 0) converter = (sws_freeContext(converter), nullptr);
    if (!converter) return fail("out of memory for the video");
    return true;
}

// ---- the recording --------------------------------------------------------------

video_writer::video_writer() = default;

video_writer::~video_writer() { abandon(); }

bool video_writer::recording() const { return s_ && s_->muxer; }

bool video_writer::has_frame() const { return s_ && s_->have_staged; }

const std::string& video_writer::error() const {
    static const std::string none;
    return s_ ? s_->error : none;
}

std::string video_writer::open(const std::string& path, const video_options& options) {
    abandon();
    bytes_ = 0;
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
    if (options.rate < 0 || options.rate > 1000)
        return "cannot record " + path + ": frame rate out of range";
    const int quality = int(options.quality);
    if (quality < 0 || quality >= int(enc->quality.size()))
        return "cannot record " + path + ": no such quality";

    s_ = std::make_unique<state>();
    state& s = *s_;
    s.path = path;
    s.bytes = &bytes_;
    s.rate = options.rate;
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

    if (!s.open_muxer(*enc) || !s.make_parts(codec)) return give_up();
    s.describe_pictures(*enc, options);
    if (!s.open_encoder(codec, *enc, options.live, quality) || !s.write_header(*enc) ||
        !s.make_converter(*enc))
        return give_up();
    return {};
}

void video_writer::add_frame(const monitor::image& frame, emu::picoseconds at) {
    if (!recording() || !s_->error.empty()) return;
    state& s = *s_;
    if (!s.have_staged) s.first_at = at;
    if (s.rate != 0) {
        if (s.have_staged && !s.send_ticks_before(at)) return;
    } else {
        std::int64_t pts = s.ticks(at);
        if (s.have_staged && pts <= s.staged_pts) pts = s.staged_pts + 1;  // never two on one tick
        if (s.have_staged && !s.send(s.staged_pts, pts - s.staged_pts)) return;
        s.staged_pts = pts;
    }
    s.stage(frame);
    s.have_staged = true;
}

std::string video_writer::finish(emu::picoseconds end) {
    if (!recording()) return s_ && !s_->error.empty() ? s_->error : "no recording is open";
    state& s = *s_;
    if (s.error.empty() && !s.have_staged) s.fail("no frame was recorded");
    if (s.error.empty()) {
        // The last frame lasts until the end: at least one tick, or one frame of the rate.
        const bool sent =
            s.rate != 0
                ? s.send_ticks_before(end) && (s.next_tick > 0 || s.send(0, 1))
                : s.send(s.staged_pts, std::max<std::int64_t>(s.ticks(end) - s.staged_pts, 1));
        if (sent && s.encode(nullptr)) {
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
