#include "update/install.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace plenk::update {
namespace {

namespace fs = std::filesystem;

std::string errno_text(int err) { return std::strerror(err); }

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// pkexec's own exit statuses for a prompt that was dismissed or refused.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;

}  // namespace

Outcome<Done> replace_file_atomically(const std::string& target, std::span<const std::uint8_t> bytes) {
  using R = Outcome<Done>;
  struct stat old_stat {};
  if (::stat(target.c_str(), &old_stat) != 0)
    return R::failure("cannot read the installed program " + target + ": " + errno_text(errno));
  if (!S_ISREG(old_stat.st_mode)) return R::failure("the installed program " + target + " is not a file");

  fs::path path(target);
  std::string folder = path.parent_path().empty() ? std::string(".") : path.parent_path().string();
  std::string temp = (fs::path(folder) / ("." + path.filename().string() + ".update-XXXXXX")).string();
  int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return R::failure("cannot write beside the installed program in " + folder + ": " + errno_text(errno));

  auto fail = [&](const std::string& what) {
    int err = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return R::failure(what + ": " + errno_text(err));
  };
  if (!write_all(fd, bytes)) return fail("cannot write the update");
  // Keep the old permission bits: above all the run bit, without which the program cannot start.
  if (::fchmod(fd, old_stat.st_mode & 07777) != 0) return fail("cannot set the update's permissions");
  if (::fsync(fd) != 0) return fail("cannot flush the update to disk");
  int closing = fd;
  fd = -1;
  if (::close(closing) != 0) return fail("cannot finish writing the update");
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot put the update in place");

  // The rename lives in the folder; sync it too so a crash cannot bring the old entry back.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return R::success({});
}

ProgramFinder system_program_finder() {
  return [](std::string_view name) -> std::optional<std::string> {
    g_autofree gchar* found = g_find_program_in_path(std::string(name).c_str());
    if (!found) return std::nullopt;
    return std::string(found);
  };
}

std::optional<std::string> find_install_helper(const std::string& installed_program) {
  if (installed_program.empty()) return std::nullopt;
  std::error_code ec;
  fs::path helper = fs::canonical(fs::path(installed_program).parent_path() / kInstallHelperFromBin, ec);
  // pkexec matches the polkit action by this exact path, so it must be the resolved one.
  if (ec || ::access(helper.c_str(), X_OK) != 0) return std::nullopt;
  return helper.string();
}

Outcome<std::vector<std::string>> package_install_command(std::string_view bundle_type,
                                                          const std::string& package_path,
                                                          const ProgramFinder& find_program,
                                                          const std::optional<std::string>& helper) {
  using R = Outcome<std::vector<std::string>>;
  // An absolute path cannot be mistaken for an option, and apt-get needs a path (not a bare
  // name) to know it is a file rather than a package name.
  if (package_path.empty() || package_path.front() != '/')
    return R::failure("the downloaded package path is not absolute");
  auto pkexec = find_program("pkexec");
  if (!pkexec) return R::failure("pkexec is not installed, so the update cannot ask for the administrator password");

  struct Choice {
    std::string_view program;
    std::vector<std::string> args;
  };
  std::vector<Choice> choices;
  if (bundle_type == "deb") {
    choices = {{"apt-get", {"install", "-y"}}, {"dpkg", {"-i"}}};
  } else if (bundle_type == "rpm") {
    choices = {{"dnf", {"install", "-y"}}, {"zypper", {"--non-interactive", "install"}}, {"rpm", {"-U"}}};
  } else {
    return R::failure("no package installer for bundle type \"" + std::string(bundle_type) + "\"");
  }
  if (helper) return R::success({*pkexec, *helper, std::string(bundle_type), package_path});
  for (const auto& choice : choices) {
    if (auto program = find_program(choice.program)) {
      std::vector<std::string> argv{*pkexec, *program};
      argv.insert(argv.end(), choice.args.begin(), choice.args.end());
      argv.push_back(package_path);
      return R::success(std::move(argv));
    }
  }
  return R::failure("no package manager for ." + std::string(bundle_type) + " files was found");
}

Outcome<Done> run_command(const std::vector<std::string>& argv) {
  using R = Outcome<Done>;
  if (argv.empty()) return R::failure("nothing to run");
  std::vector<gchar*> c_argv;
  for (const auto& a : argv) c_argv.push_back(const_cast<gchar*>(a.c_str()));
  c_argv.push_back(nullptr);
  g_autofree gchar* err_out = nullptr;
  gint wait_status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, c_argv.data(), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr, nullptr,
                    &err_out, &wait_status, &error)) {
    std::string text = error->message;
    g_error_free(error);
    return R::failure("cannot run " + argv[0] + ": " + text);
  }
  if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) return R::success({});
  std::string detail = err_out ? g_strstrip(err_out) : "";
  if (WIFEXITED(wait_status)) {
    int code = WEXITSTATUS(wait_status);
    if (fs::path(argv[0]).filename() == "pkexec" && (code == kPkexecDismissed || code == kPkexecNotAuthorized))
      return R::failure("the administrator password was not given, so the update was not installed");
    return R::failure(fs::path(argv[0]).filename().string() + " failed with exit status " + std::to_string(code) +
                      (detail.empty() ? "" : ": " + detail));
  }
  return R::failure(fs::path(argv[0]).filename().string() + " was stopped by a signal");
}

Outcome<Done> install_package(std::string_view bundle_type, std::span<const std::uint8_t> bytes,
                              const std::string& installed_program) {
  using R = Outcome<Done>;
  GError* error = nullptr;
  g_autofree gchar* folder = g_dir_make_tmp("plenk-update-XXXXXX", &error);
  if (!folder) {
    std::string text = error->message;
    g_error_free(error);
    return R::failure("cannot make a temporary folder for the update: " + text);
  }
  std::string package = (fs::path(folder) / ("update." + std::string(bundle_type))).string();
  auto cleanup = [&] {
    ::unlink(package.c_str());
    ::rmdir(folder);
  };

  int fd = ::open(package.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool written = fd >= 0 && write_all(fd, bytes);
  int err = errno;
  if (fd >= 0 && ::close(fd) != 0 && written) {
    written = false;
    err = errno;
  }
  if (!written) {
    cleanup();
    return R::failure("cannot save the downloaded package: " + errno_text(err));
  }
  auto command = package_install_command(bundle_type, package, system_program_finder(),
                                         find_install_helper(installed_program));
  if (!command.ok()) {
    cleanup();
    return R::failure(command.error);
  }
  auto ran = run_command(*command.value);
  cleanup();
  return ran;
}

}  // namespace plenk::update
