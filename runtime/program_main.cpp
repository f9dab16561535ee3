// main() of every user program: hands the program to the runtime.

#include <vxl/program.h>

int main(int argc, char** argv) { vxl::runProgram(argc, argv, vxlUserProgram); }
