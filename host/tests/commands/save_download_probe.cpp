// Runs `save_download` once with the JSON arguments given as argv[1] and prints the reply.
// The desktop's folder settings are read once per process, so tests that change HOME or
// XDG_CONFIG_HOME run this in a fresh process.
#include <cstdio>

#include "command_table.h"
#include "save_download.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: save_download_probe '<json arguments>'\n");
    return 2;
  }
  using namespace plenk::commands;
  std::string reply = encode_reply(save_download(Json::parse(argv[1])));
  std::printf("%s\n", reply.c_str());
  return 0;
}
