// The video writer as a module of its own (bbs-intro-video.so): FFmpeg's libraries are
// loaded only by a run that records a video. The file layer, the record kinds and the rest
// the writer calls stay in the executable, which exports them to this module.
#include <new>

#include "host/capture/video_recorder.h"
#include "host/capture/video_writer.h"

extern "C" host::video_recorder* bbs_intro_new_video_writer() {
    return new (std::nothrow) host::video_writer;
}
