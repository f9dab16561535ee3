/*
 * Decodes a movie with FFmpeg, keeping one picture decoded ahead. open finds the best video stream
 * and, where present, an audio stream, then shows the first picture and holds the next in
 * Impl::frame. advanceTo converts each picture whose time has come into the RGBA buffer. Audio
 * packets met along the way are resampled to 16-bit stereo at 44100 Hz and pile up until takeSound
 * collects them. Times are milliseconds from the video stream's start, and rewind seeks back there
 * and restarts the same pipeline.
 */
#include "platform/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace vxl::platform {

namespace {

constexpr int kSoundRate = 44100;

// One decoder and its stream index; drained records that the end-of-stream null packet was sent,
// so it is sent once.
struct CodecState {
  AVCodecContext* context = nullptr;
  int stream = -1;
  bool drained = false;

  bool openFor(AVFormatContext* format, AVMediaType type) {
    // The -1 arguments let FFmpeg choose any stream of that type.
    stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (stream < 0) return false;
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return false;
    context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, parameters) < 0) return false;
    // One thread: pictures come out as they go in, and nothing runs
    // behind the runtime's back.
    context->thread_count = 1;
    // On any failure context may stay allocated; the destructor frees it in every case.
    return avcodec_open2(context, codec, nullptr) == 0;
  }
  ~CodecState() { avcodec_free_context(&context); }
};

}  // namespace

struct MovieDecoder::Impl {
  AVFormatContext* format = nullptr;
  CodecState video, audio;
  bool withSound = false;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;       // the next picture, decoded ahead
  AVFrame* soundFrame = nullptr;
  bool pending = false;           // `frame` holds a picture not yet shown
  double pendingMs = 0;
  bool endOfFile = false;
  int width = 0, height = 0;
  double lengthMs = 0;
  double lastPictureMs = 0;
  // The gap between pictures: 40 ms (25 per second) until the stream's frame rate or measured
  // timestamps replace it.
  double frameStepMs = 40;
  std::vector<uint8_t> rgba;
  std::vector<int16_t> sound;

  ~Impl() {
    av_frame_free(&frame);
    av_frame_free(&soundFrame);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    swr_free(&resampler);
    avformat_close_input(&format);
  }

  // A picture without a timestamp is placed one step after the last. Otherwise the time is the
  // timestamp minus the stream's start, in ms; for example pts 3003 with time base 1/30000 and
  // start 0 gives 100.1 ms.
  double timeOf(const AVFrame* f, int streamIndex) const {
    int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return lastPictureMs + frameStepMs;
    const AVStream* s = format->streams[streamIndex];
    const int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    return static_cast<double>(pts - start) * av_q2d(s->time_base) * 1000.0;
  }

  void takeSoundFrame() {
    if (!resampler) return;
    // Gives an upper bound on output samples per channel for this input, counting those buffered
    // in the resampler. sound grows by that times two channels, then shrinks to what swr_convert
    // made.
    const int out = swr_get_out_samples(resampler, soundFrame->nb_samples);
    if (out <= 0) return;
    const size_t old = sound.size();
    sound.resize(old + static_cast<size_t>(out) * 2);
    uint8_t* target = reinterpret_cast<uint8_t*>(sound.data() + old);
    const int made = swr_convert(resampler, &target, out, const_cast<const uint8_t**>(soundFrame->extended_data),
                                 soundFrame->nb_samples);
    sound.resize(old + static_cast<size_t>(std::max(made, 0)) * 2);
  }

  void decodeSoundPacket(const AVPacket* p) {
    // A null packet at end of file puts the audio decoder into draining, so the loop collects its
    // last frames; a rejected packet is dropped.
    if (avcodec_send_packet(audio.context, p) < 0) return;
    while (avcodec_receive_frame(audio.context, soundFrame) == 0) {
      takeSoundFrame();
      av_frame_unref(soundFrame);
    }
  }

  // Decodes the next picture into `frame`; false at the end of the movie.
  bool decodeNextPicture() {
    for (;;) {
      // Already decoded frames are taken before more input is read; EAGAIN means the decoder needs
      // another packet.
      int received = avcodec_receive_frame(video.context, frame);
      if (received == 0) {
        pendingMs = timeOf(frame, video.stream);
        return true;
      }
      if (received == AVERROR_EOF) return false;
      if (received != AVERROR(EAGAIN)) return false;
      // After the file ends the decoder is flushed with one null packet; drained ends the loop if
      // EAGAIN still comes after that.
      if (endOfFile) {
        if (video.drained) return false;
        avcodec_send_packet(video.context, nullptr);
        video.drained = true;
        continue;
      }
      // Audio is decoded here, interleaved with video, so sound keeps up with pictures; packets of
      // other streams are only released.
      int read = av_read_frame(format, packet);
      if (read < 0) {
        endOfFile = true;
        // Flushes the audio decoder at end of file so its last samples reach sound.
        if (withSound) decodeSoundPacket(nullptr);
        continue;
      }
      if (packet->stream_index == video.stream)
        avcodec_send_packet(video.context, packet);
      else if (withSound && packet->stream_index == audio.stream)
        decodeSoundPacket(packet);
      av_packet_unref(packet);
    }
  }

  bool showPending() {
    // The scaler is reused while the source size and format match, and every picture is scaled to
    // the movie's fixed width and height.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                  height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // The step is measured from consecutive timestamps, at least 1 ms; pictures at 1000 and 1033.3
    // ms give 33.3. The length grows to cover the last picture plus one step.
    if (pendingMs > lastPictureMs) frameStepMs = std::max(1.0, pendingMs - lastPictureMs);
    lastPictureMs = pendingMs;
    lengthMs = std::max(lengthMs, lastPictureMs + frameStepMs);
    av_frame_unref(frame);
    // Decodes the following picture at once, so pending and pendingMs always describe what comes
    // next.
    pending = decodeNextPicture();
    return true;
  }
};

MovieDecoder::MovieDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MovieDecoder::~MovieDecoder() = default;

std::unique_ptr<MovieDecoder> MovieDecoder::open(const std::string& path) {
  // Silences FFmpeg's logging for the whole process.
  av_log_set_level(AV_LOG_QUIET);
  auto impl = std::make_unique<Impl>();
  if (avformat_open_input(&impl->format, path.c_str(), nullptr, nullptr) != 0) return nullptr;
  if (avformat_find_stream_info(impl->format, nullptr) < 0) return nullptr;
  if (!impl->video.openFor(impl->format, AVMEDIA_TYPE_VIDEO)) return nullptr;
  impl->width = impl->video.context->width;
  impl->height = impl->video.context->height;
  // The bound keeps rgba at no more than 16384 × 16384 × 4 bytes, 1 GiB.
  if (impl->width <= 0 || impl->height <= 0 || impl->width > 16384 || impl->height > 16384) return nullptr;

  // A movie without a usable audio stream or resampler still opens, only without sound.
  if (impl->audio.openFor(impl->format, AVMEDIA_TYPE_AUDIO)) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&impl->resampler, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &impl->audio.context->ch_layout,
                            impl->audio.context->sample_fmt, impl->audio.context->sample_rate, 0, nullptr) == 0 &&
        swr_init(impl->resampler) == 0)
      impl->withSound = true;
    else
      swr_free(&impl->resampler);
  }

  impl->packet = av_packet_alloc();
  impl->frame = av_frame_alloc();
  impl->soundFrame = av_frame_alloc();
  if (!impl->packet || !impl->frame || !impl->soundFrame) return nullptr;
  impl->rgba.assign(static_cast<size_t>(impl->width) * impl->height * 4, 0);

  const AVStream* stream = impl->format->streams[impl->video.stream];
  // format->duration is in microseconds (AV_TIME_BASE), so dividing by 1000 gives ms; otherwise
  // the stream's own duration in its time base is used.
  if (impl->format->duration > 0) impl->lengthMs = impl->format->duration / 1000.0;
  else if (stream->duration > 0) impl->lengthMs = stream->duration * av_q2d(stream->time_base) * 1000.0;
  // For example 30000/1001 frames per second gives a step of 33.37 ms.
  if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
    impl->frameStepMs = 1000.0 / av_q2d(stream->avg_frame_rate);

  impl->pending = impl->decodeNextPicture();
  if (!impl->pending) return nullptr;
  // Setting this to the first picture's time means showPending measures no step from it, so the
  // stream's rate stays the step.
  impl->lastPictureMs = impl->pendingMs;
  if (!impl->showPending()) return nullptr;
  return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(impl)));
}

int MovieDecoder::width() const { return impl_->width; }
int MovieDecoder::height() const { return impl_->height; }
double MovieDecoder::lengthMs() const { return impl_->lengthMs; }
const uint8_t* MovieDecoder::pixels() const { return impl_->rgba.data(); }
bool MovieDecoder::hasSound() const { return impl_->withSound; }

std::vector<int16_t> MovieDecoder::takeSound() {
  std::vector<int16_t> taken;
  taken.swap(impl_->sound);
  return taken;
}

bool MovieDecoder::advanceTo(double positionMs) {
  bool changed = false;
  // Shows every picture due by positionMs in turn, even ones overwritten at once, because each
  // call decodes the next; pixels end on the latest due.
  while (impl_->pending && impl_->pendingMs <= positionMs) {
    if (!impl_->showPending()) break;
    changed = true;
  }
  return changed;
}

void MovieDecoder::rewind() {
  Impl& m = *impl_;
  av_frame_unref(m.frame);
  // Seeks the video stream back to its start time, or 0 when it has none, landing on the keyframe
  // at or before it.
  av_seek_frame(m.format, m.video.stream, m.format->streams[m.video.stream]->start_time == AV_NOPTS_VALUE
                                                ? 0
                                                : m.format->streams[m.video.stream]->start_time,
                AVSEEK_FLAG_BACKWARD);
  avcodec_flush_buffers(m.video.context);
  if (m.withSound) avcodec_flush_buffers(m.audio.context);
  m.video.drained = m.audio.drained = false;
  m.endOfFile = false;
  // Sound collected before the seek is dropped; the decoder flushes above drop frames still held
  // inside FFmpeg.
  m.sound.clear();
  m.lastPictureMs = 0;
  m.pending = m.decodeNextPicture();
  // The first picture after the seek is shown at once, as after open.
  if (m.pending) m.showPending();
}

}  // namespace vxl::platform
