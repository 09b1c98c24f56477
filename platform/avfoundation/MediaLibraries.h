#pragma once
// The media libraries (FFmpeg's formats, codecs, resampling, scaling and utilities), loaded when media is
// first read rather than when the program starts: with what they bring in they are most of the shared
// libraries a program of ours would otherwise load, and time spent on, before its first screen. The
// readers of this folder call them through this table. Any thread.

#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace AVFoundation {

// The functions used, by name.
// clang-format off
#define LVT_MEDIA_FUNCTIONS(F) \
    F(av_channel_layout_copy) \
    F(av_channel_layout_default) \
    F(av_channel_layout_uninit) \
    F(av_dict_get) \
    F(av_find_best_stream) \
    F(av_frame_alloc) \
    F(av_frame_free) \
    F(av_frame_move_ref) \
    F(av_frame_unref) \
    F(av_free) \
    F(av_freep) \
    F(av_guess_sample_aspect_ratio) \
    F(av_log_set_level) \
    F(av_malloc) \
    F(av_packet_alloc) \
    F(av_packet_free) \
    F(av_packet_move_ref) \
    F(av_packet_unref) \
    F(av_read_frame) \
    F(av_seek_frame) \
    F(av_strerror) \
    F(avcodec_alloc_context3) \
    F(avcodec_find_decoder) \
    F(avcodec_flush_buffers) \
    F(avcodec_free_context) \
    F(avcodec_open2) \
    F(avcodec_parameters_to_context) \
    F(avcodec_receive_frame) \
    F(avcodec_send_packet) \
    F(avformat_alloc_context) \
    F(avformat_close_input) \
    F(avformat_find_stream_info) \
    F(avformat_open_input) \
    F(avio_alloc_context) \
    F(avio_context_free) \
    F(avio_feof) \
    F(swr_alloc_set_opts2) \
    F(swr_convert) \
    F(swr_free) \
    F(swr_get_out_samples) \
    F(swr_init) \
    F(sws_freeContext) \
    F(sws_getCachedContext) \
    F(sws_getCoefficients) \
    F(sws_scale) \
    F(sws_setColorspaceDetails)
// clang-format on

struct MediaLibraries {
#define LVT_MEDIA_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
    LVT_MEDIA_FUNCTIONS(LVT_MEDIA_FUNCTION_POINTER)
#undef LVT_MEDIA_FUNCTION_POINTER

    // The libraries of the versions this program was built against, by file name.
    static std::vector<std::string> defaultNames();
    // Loads the named libraries and finds every function in them; none, with what failed in `error`,
    // when a library or a function is missing.
    static std::optional<MediaLibraries> load(const std::vector<std::string>& names, std::string* error);
    // The default libraries, loaded at the first call (once per process); none when they cannot be, with
    // the reason in `error`.
    static const MediaLibraries* shared(std::string* error = nullptr);
};

}  // namespace AVFoundation
