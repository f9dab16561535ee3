#pragma once
// Movies: the tick that keeps the background movie going, and what the
// shutdown sequence and the tests reach.

#include <vector>

namespace vxl {

// Restarts a looping background movie when its time has come and shows its
// next picture. Called by the present-frame command, its pause loop and
// the wait loops.
void movieTick();
// Stops the background movie and closes its window (shutdown).
void closeBackgroundMovie();

// What the background movie did, for tests: the times (frame clock, ms) it
// was restarted by the loop, and how many volume changes reached it.
struct MovieRecord {
  std::vector<double> loopRestarts;
  int volumeChanges = 0;
};
const MovieRecord& backgroundMovieRecord();

// Called after each picture of the blocking movie is drawn, before it is
// presented (tests read the pixels there).
void setMoviePictureObserver(void (*observer)());

}  // namespace vxl
