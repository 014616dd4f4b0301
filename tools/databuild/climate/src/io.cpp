#include "io.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace climate {
namespace fs = std::filesystem;

namespace {

template <typename Buffer>
Buffer readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  const auto size = static_cast<std::size_t>(in.tellg());
  Buffer out(size, 0);
  in.seekg(0);
  if (size && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)))
    throw std::runtime_error("cannot read " + path.string());
  return out;
}

}  // namespace

std::vector<unsigned char> readBytes(const fs::path& path) { return readWhole<std::vector<unsigned char>>(path); }

std::string readText(const fs::path& path) { return readWhole<std::string>(path); }

void writeFileAtomic(const fs::path& path, const void* data, std::size_t size) {
  fs::create_directories(path.parent_path());
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("write failed: " + tmp.string());
  }
  fs::rename(tmp, path);
}

void writeFileAtomic(const fs::path& path, const std::string& text) {
  writeFileAtomic(path, text.data(), text.size());
}

namespace {

std::vector<char*> argvPointers(const std::vector<std::string>& argv) {
  std::vector<char*> ptrs;
  for (const auto& a : argv) ptrs.push_back(const_cast<char*>(a.c_str()));
  ptrs.push_back(nullptr);
  return ptrs;
}

void waitFor(pid_t pid, const std::string& what) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waiting for " + what + " failed");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(what + " failed");
}

}  // namespace

std::string runCapture(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  auto ptrs = argvPointers(argv);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, ptrs[0], &actions, nullptr, ptrs.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  std::string out;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  waitFor(pid, argv[0]);
  return out;
}

void runChecked(const std::vector<std::string>& argv) {
  auto ptrs = argvPointers(argv);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, ptrs[0], nullptr, nullptr, ptrs.data(), environ);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  waitFor(pid, argv[0]);
}

}  // namespace climate
