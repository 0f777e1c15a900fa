// What --record writes, told by the file name's extension (in any case).
#pragma once

#include <string_view>

namespace host {

enum class record_format {
    none,  // not a recording the program can write
    gif,   // animated GIF
    mp4,   // H.264 in MP4
    webm,  // VP9 in WebM
    mkv,   // lossless RGB in Matroska: exactly the colours shown
};

constexpr record_format record_format_for(std::string_view path) {
    const auto ends_in = [path](std::string_view ext) {
        if (path.size() < ext.size()) return false;
        const std::string_view tail = path.substr(path.size() - ext.size());
        for (std::size_t i = 0; i < ext.size(); ++i) {
            char c = tail[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != ext[i]) return false;
        }
        return true;
    };
    if (ends_in(".gif")) return record_format::gif;
    if (ends_in(".mp4")) return record_format::mp4;
    if (ends_in(".webm")) return record_format::webm;
    if (ends_in(".mkv")) return record_format::mkv;
    return record_format::none;
}

// How much of the picture a lossy video keeps, each step mapped to the codec's own
// constant-quality setting (x264's and libvpx's crf); the lossless kind and GIF are exact
// at every step.
enum class video_quality { low, medium, high, max };
inline constexpr video_quality default_video_quality = video_quality::high;

// For messages: the extensions record_format_for knows.
inline constexpr std::string_view record_extensions = ".gif, .mp4, .webm or .mkv";

}  // namespace host
