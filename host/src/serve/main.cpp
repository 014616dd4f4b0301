// plenk-serve: the embedded web application over HTTP on the loopback interface, answered by
// the same page protocol as the window, for browser tests and screenshots.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "asset_table.h"
#include "http.h"
#include "page_protocol.h"

namespace {

constexpr int kMaxConnections = 64;
constexpr int kIdleSeconds = 30;

std::atomic<int> g_open_connections{0};

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool send_all(int fd, std::string_view data, bool more = false) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | (more ? MSG_MORE : 0));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool send_response(int fd, const plenk::protocol::Response& r, bool keep_alive, bool with_body) {
  // Head and body leave as one stream of full segments; a separate small head would wait on
  // the peer's delayed acknowledgement (tens of milliseconds per request).
  return send_all(fd, plenk::serve::response_head(r, keep_alive), with_body && !r.body.empty()) &&
         (!with_body || send_all(fd, r.body));
}

void serve_connection(int raw_fd, std::string origin) {
  Fd fd(raw_fd);
  const int one = 1;
  ::setsockopt(fd.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval idle{kIdleSeconds, 0};
  ::setsockopt(fd.fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
  ::setsockopt(fd.fd, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle);

  std::string buffer;
  char chunk[4096];
  for (;;) {
    std::size_t head_end;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > plenk::serve::kMaxRequestHead) {
        send_response(fd.fd, plenk::serve::plain_response(431, "request head too large", origin), false, true);
        return;
      }
      const ssize_t n = ::recv(fd.fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // closed, idle too long or failed
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    if (head_end > plenk::serve::kMaxRequestHead) {
      send_response(fd.fd, plenk::serve::plain_response(431, "request head too large", origin), false, true);
      return;
    }
    const std::string head = buffer.substr(0, head_end);
    buffer.erase(0, head_end + 4);

    const auto request = plenk::serve::parse_request_head(head);
    if (!request) {
      send_response(fd.fd, plenk::serve::plain_response(400, "bad request", origin), false, true);
      return;
    }
    const bool keep_alive = request->keep_alive && !request->has_body;
    const bool is_head = request->method == "HEAD";
    if (request->method != "GET" && !is_head) {
      auto r = plenk::serve::plain_response(405, "only GET and HEAD are served", origin);
      r.headers.emplace_back("Allow", "GET, HEAD");
      send_response(fd.fd, r, false, true);
      return;
    }
    const auto url = plenk::serve::url_for_target(request->target, origin);
    if (!url) {
      send_response(fd.fd, plenk::serve::plain_response(400, "bad request target", origin), false, !is_head);
      return;
    }
    const auto response = plenk::protocol::answer(plenk::assets::embedded(), *url, origin);
    if (!send_response(fd.fd, response, keep_alive, !is_head) || !keep_alive) return;
  }
}

[[noreturn]] void usage(const char* message) {
  std::fprintf(stderr, "plenk-serve: %s\nusage: plenk-serve [--port N]   (N = 0 picks a free port)\n", message);
  std::exit(2);
}

int parse_port(const char* s) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (errno != 0 || end == s || *end != '\0' || v < 0 || v > 65535) usage("the port must be a number from 0 to 65535");
  return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      port = parse_port(argv[++i]);
    } else if (arg.starts_with("--port=")) {
      port = parse_port(argv[i] + 7);
    } else {
      usage(("unknown argument " + arg).c_str());
    }
  }
  ::signal(SIGPIPE, SIG_IGN);

  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    std::perror("plenk-serve: socket");
    return 1;
  }
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
    std::fprintf(stderr, "plenk-serve: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
    return 1;
  }
  if (::listen(listener, 128) < 0) {
    std::perror("plenk-serve: listen");
    return 1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string origin = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

  plenk::assets::embedded();  // build the index before the first request
  std::printf("%s/\n", origin.c_str());
  std::fflush(stdout);

  for (;;) {
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
        if (errno == EMFILE || errno == ENFILE) ::usleep(10000);
        continue;
      }
      std::perror("plenk-serve: accept");
      return 1;
    }
    if (g_open_connections.load() >= kMaxConnections) {
      Fd closing(client);
      send_response(client, plenk::serve::plain_response(503, "too many connections", origin), false, true);
      continue;
    }
    ++g_open_connections;
    try {
      std::thread([client, origin] {
        serve_connection(client, origin);
        --g_open_connections;
      }).detach();
    } catch (const std::system_error&) {
      // No thread to spare: refuse this one and keep serving the others.
      --g_open_connections;
      ::close(client);
    }
  }
}
