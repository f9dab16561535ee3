// Movies decoded into the runtime's own OpenGL context (the blocking movie)
// or shown in a window of their own (the background movie).

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <string>

#include <vxl/system.h>

#include "core/frame_clock.h"
#include "core/message_pump.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "files/pack_resolver.h"
#include "input/input_devices.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/movie_decoder.h"
#include "platform/movie_window.h"
#include "platform/video.h"
#include "system/movie.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

// Floor of the background loop interval: a 200 ms movie restarts every 500 ms, while a 2000 ms one
// restarts every 2000 ms.
constexpr double kShortestLoopMs = 500;

// A real disk file for the movie: the file itself, or a pack entry
// unpacked into a temporary file. Empty when not found.
std::string resolveMovieFile(const TextValue& name) {
  // When a resolver is present its answer is final; the plain-file fallback below runs only when
  // there is none.
  if (runtime.fileResolver) {
    ResolvedFile resolved = resolveFile(*runtime.fileResolver, name.view(), false);
    return resolved.found ? resolved.name : std::string();
  }
  std::string path(name.view());
  // Program paths may use backslashes, which become forward slashes before the readability check.
  std::replace(path.begin(), path.end(), '\\', '/');
  return platform::isReadableFile(path) ? path : std::string();
}

bool anyMouseButton(InputDevices& input) {
  MouseStateRecord mouse = input.readMouse();
  return mouse.left != 0 || mouse.right != 0 || mouse.middle != 0;
}

// Set by setMoviePictureObserver; present calls it after the quad is drawn and before the buffers
// are swapped.
void (*pictureObserver)() = nullptr;

// ---- The blocking movie ----

class MovieScreen {
 public:
  // Fits the movie into the client area, keeping its aspect ratio, and centres it: an 800x600
  // client and a 640x360 movie give factor min(1.25, 1.67) = 1.25, an 800x450 picture at x 0, y
  // 75.
  MovieScreen(OpenGLDodureda& renderer, const platform::MovieDecoder& movie) : renderer_(renderer) {
    int clientWidth = 0, clientHeight = 0;
    platform::clientSize(renderer.window, clientWidth, clientHeight);
    // Client size is clamped to at least 1, so the projection and viewport never get a zero
    // extent.
    clientWidth_ = std::max(clientWidth, 1);
    clientHeight_ = std::max(clientHeight, 1);
    const double factor = std::min(static_cast<double>(clientWidth_) / movie.width(),
                                   static_cast<double>(clientHeight_) / movie.height());
    width_ = static_cast<int>(movie.width() * factor);
    height_ = static_cast<int>(movie.height() * factor);
    x_ = (clientWidth_ - width_) / 2;
    y_ = (clientHeight_ - height_) / 2;

    renderer.syncGlState();
    // All attributes and both matrices are pushed here and popped in the destructor, so the
    // renderer's GL state survives the movie.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top is 0 and bottom is the height, so y grows downward and the first pixel row, at texture
    // coordinate 0, is drawn at the top edge.
    glOrtho(0, clientWidth_, clientHeight_, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, clientWidth_, clientHeight_);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Allocates the texture once at the movie's size; present refills it with glTexSubImage2D
    // rather than reallocating it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, movie.width(), movie.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 movie.pixels());
  }

  // Undoes the constructor in reverse order: the modelview matrix, pushed last, is popped first,
  // then the projection, then the attributes.
  ~MovieScreen() {
    glDeleteTextures(1, &texture_);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    renderer_.resetProjection(0, 0, 0, 0);
  }

  // With newPicture false the texture already holds the picture and is only redrawn; the black
  // clear fills the bars around a fitted movie.
  void present(const platform::MovieDecoder& movie, bool newPicture) {
    if (newPicture)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, movie.width(), movie.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                      movie.pixels());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(x_, y_);
    glTexCoord2f(1, 0);
    glVertex2i(x_ + width_, y_);
    glTexCoord2f(1, 1);
    glVertex2i(x_ + width_, y_ + height_);
    glTexCoord2f(0, 1);
    glVertex2i(x_, y_ + height_);
    glEnd();
    if (pictureObserver) pictureObserver();
    platform::swapBuffers(renderer_.window);
  }

 private:
  OpenGLDodureda& renderer_;
  GLuint texture_ = 0;
  int clientWidth_ = 1, clientHeight_ = 1;
  int x_ = 0, y_ = 0, width_ = 1, height_ = 1;
};

// Returns 3 when there is no live window or context, the file cannot be resolved or the decoder
// cannot open it, and 0 once the movie ends or is skipped. Pictures are chosen by elapsed now()
// time, not counted.
double playBlocking(const TextValue& fileName, bool loop) {
  OpenGLDodureda* renderer = runtime.renderer;
  if (!renderer || !renderer->window || !renderer->contextAlive) return 3;
  const std::string path = resolveMovieFile(fileName);
  if (path.empty()) return 3;
  std::unique_ptr<platform::MovieDecoder> movie = platform::MovieDecoder::open(path);
  if (!movie) return 3;

  InputDevices* input = runtime.input;
  // A key still held from before, or a button still down, does not skip.
  while (input && (input->readCharacter() != 0 || anyMouseButton(*input))) {
    pumpMessages(renderer, resolveMessageHook());
    platform::sleepMilliseconds(1);
  }

  // Null when the movie has no sound.
  void* sound = movie->hasSound() ? platform::openMovieSound() : nullptr;
  {
    MovieScreen screen(*renderer, *movie);
    double start = now();
    screen.present(*movie, false);
    for (;;) {
      const double position = now() - start;
      // At its length a looping movie rewinds, drops queued sound, restarts its clock and shows
      // its first picture; a single play ends here.
      if (position >= movie->lengthMs()) {
        if (!loop) break;
        movie->rewind();
        platform::clearMovieSound(sound);
        start = now();
        screen.present(*movie, true);
        continue;
      }
      // Any key or mouse button ends playback; the wait above ensures it is a fresh press.
      if (input && (input->readCharacter() != 0 || anyMouseButton(*input))) break;
      // Keeps the background movie going during a blocking one.
      movieTick();
      pumpMessages(renderer, resolveMessageHook());
      const bool newPicture = movie->advanceTo(position);
      std::vector<int16_t> samples = movie->takeSound();
      platform::queueMovieSound(sound, samples.data(), samples.size(), 1.0);
      if (newPicture)
        screen.present(*movie, true);
      else
        platform::sleepMilliseconds(1);  // leave the processor to others between pictures
    }
  }
  platform::closeMovieSound(sound);
  return 0;
}

// ---- The background movie ----

struct BackgroundMovie {
  // Null when no background movie is open; every public function below checks this before touching
  // the decoder.
  void* movieWindow = nullptr;
  TextValue movieFile;
  // 0 means no looping; otherwise it holds the frame-clock time of the next restart.
  double movieRestartTime = 0;
  // -1 means no volume has been sent yet, so the next start always records a change.
  double movieVolume = -1;
  std::unique_ptr<platform::MovieDecoder> decoder;
  void* sound = nullptr;
  double playStart = 0;
  MovieRecord record;
};

BackgroundMovie& background() {
  static BackgroundMovie* movie = new BackgroundMovie;  // lives until the process exits
  return *movie;
}

double loopInterval(const platform::MovieDecoder& decoder) { return std::max(decoder.lengthMs(), kShortestLoopMs); }

void playFromStart(BackgroundMovie& m) {
  m.decoder->rewind();
  platform::clearMovieSound(m.sound);
  m.playStart = now();
  platform::showMovieFrame(m.movieWindow, m.decoder->pixels(), m.decoder->width(), m.decoder->height());
}

// Only counts the change for tests; the volume itself reaches the sound in movieTick, where
// negative values are clamped to 0.
void sendVolume(BackgroundMovie& m) { ++m.record.volumeChanges; }

}  // namespace

double playMovie(const TextValue& fileName) { return playBlocking(fileName, false); }
double playMovieLooping(const TextValue& fileName) { return playBlocking(fileName, true); }

void setMoviePictureObserver(void (*observer)()) { pictureObserver = observer; }

// Resets volume and restart time so a later start begins fresh; nulling the window makes the other
// calls do nothing.
void closeBackgroundMovie() {
  BackgroundMovie& m = background();
  m.movieVolume = -1;
  m.movieRestartTime = 0;
  m.decoder.reset();
  platform::closeMovieSound(m.sound);
  m.sound = nullptr;
  platform::destroyMovieWindow(m.movieWindow);
  m.movieWindow = nullptr;
}

// Any failure returns with no window, leaving the movie off. Since closeBackgroundMovie sets the
// volume to -1, the check below always sends volume 1, which replaces any volume set beforehand.
void startBackgroundMovie(const TextValue& fileName, double loop) {
  BackgroundMovie& m = background();
  closeBackgroundMovie();
  m.record = MovieRecord{};
  m.movieFile = resolveMovieFile(fileName).c_str();
  if (m.movieFile.empty()) return;
  m.decoder = platform::MovieDecoder::open(m.movieFile.c_str());
  if (!m.decoder) return;
  m.movieWindow = platform::createMovieWindow(m.decoder->width(), m.decoder->height());
  if (!m.movieWindow) {
    m.decoder.reset();
    return;
  }
  if (m.decoder->hasSound()) m.sound = platform::openMovieSound();
  const double interval = loopInterval(*m.decoder);
  // A non-zero loop argument schedules the first restart one interval ahead: a 2000 ms movie
  // started at 10000 restarts at 12000.
  m.movieRestartTime = integerArgument(loop) != 0 ? now() + interval : 0;
  playFromStart(m);
  // The program's window keeps the keyboard.
  if (runtime.window) platform::raiseWindow(runtime.window);
  if (m.movieVolume != 1) {
    m.movieVolume = 1;
    sendVolume(m);
  }
  runtime.paused = false;
}

void stopBackgroundMovie() { closeBackgroundMovie(); }

void restartBackgroundMovie() {
  BackgroundMovie& m = background();
  if (m.movieWindow) playFromStart(m);
}

// An equal volume is ignored; a new one is stored even without a window, but it is counted only
// while one is open.
void setBackgroundMovieVolume(double volume) {
  BackgroundMovie& m = background();
  if (volume == m.movieVolume) return;
  m.movieVolume = volume;
  if (m.movieWindow) sendVolume(m);
}

// While looping it reports 1 throughout; otherwise it reports 1 until the elapsed time reaches the
// movie's length.
double backgroundMoviePlaying() {
  BackgroundMovie& m = background();
  if (!m.movieWindow) return 0;
  if (m.movieRestartTime > 0) return 1;
  return now() - m.playStart < m.decoder->lengthMs() ? 1 : 0;
}

void movieTick() {
  BackgroundMovie& m = background();
  if (!m.movieWindow) return;
  const double time = now();
  // The next restart is measured from the tick that noticed the last one, so lateness carries
  // forward: a tick at 12003 with a 2000 ms interval schedules 14003.
  if (m.movieRestartTime > 0 && time >= m.movieRestartTime) {
    m.movieRestartTime = time + loopInterval(*m.decoder);
    m.record.loopRestarts.push_back(time);
    playFromStart(m);
  }
  // Only a changed picture is sent to the window, while sound is taken on every tick and queued at
  // the current volume.
  if (m.decoder->advanceTo(time - m.playStart))
    platform::showMovieFrame(m.movieWindow, m.decoder->pixels(), m.decoder->width(), m.decoder->height());
  std::vector<int16_t> samples = m.decoder->takeSound();
  platform::queueMovieSound(m.sound, samples.data(), samples.size(), std::max(m.movieVolume, 0.0));
}

const MovieRecord& backgroundMovieRecord() { return background().record; }

}  // namespace vxl
