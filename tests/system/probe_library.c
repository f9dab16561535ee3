/* Libraries with capitals in their file names for the external-library
   tests; each says when it is unloaded. */
#include <stdio.h>
#include <unistd.h>

int vxlProbeAnswer(void) { return 42; }

__attribute__((destructor)) static void unloaded(void) {
  static const char line[] = "unloaded " PROBE_LIBRARY_NAME "\n";
  (void)!write(2, line, sizeof line - 1);
}
