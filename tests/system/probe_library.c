/* A library with capitals in its file name for the external-library tests. */
int vxlProbeAnswer(void) { return 42; }
