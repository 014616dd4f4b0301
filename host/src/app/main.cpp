// Corvane Plenk: start-up only. Everything else lives in the app library.
#include "app.h"

int main(int argc, char** argv) { return plenk::app::run(argc, argv); }
