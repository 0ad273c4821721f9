// hostsim.exe: the stand-in host editor (see docs/hostsim.md).
#include "hostsim/program.h"

int main() { return hostsim::RunHostProgram(); }
