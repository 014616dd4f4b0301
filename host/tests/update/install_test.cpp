/*
 * Tests the update installer. replace_file_atomically swaps a file's contents, keeps its
 * permission bits, and leaves no extra file whether it succeeds or fails. package_install_command
 * builds a shell-free argv of pkexec plus a package manager or an install helper, found through a
 * ProgramFinder. run_command executes an argv and turns failures into readable errors.
 * find_install_helper locates an executable helper beside the installed program. A separate test
 * runs the helper script itself. Most tests work in a TempDir and list the folder afterwards to
 * prove nothing stray was created.
 */
#include "update/install.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <map>

#include "support.h"

namespace plenk::update {
namespace {

using testing::as_bytes;
using testing::list_folder;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so the result compares directly with a chmod argument. EXPECT_EQ is used because ASSERT_*
// cannot appear in a function that returns a value.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

class ReplaceKeepsMode : public ::testing::TestWithParam<mode_t> {};

TEST_P(ReplaceKeepsMode, SwapsContentsAndKeepsPermissionBits) {
  TempDir dir;
  std::string target = dir.file("Plenk.AppImage");
  // The old contents are longer than "new", so a replacement that wrote in place without
  // truncating would leave trailing bytes and fail the read_file check.
  write_file(target, "old program, rather longer than the new one");
  ASSERT_EQ(::chmod(target.c_str(), GetParam()), 0);
  auto done = replace_file_atomically(target, as_bytes("new"));
  ASSERT_TRUE(done.ok()) << done.error;
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(mode_of(target), GetParam());
  // A listing with only the target shows that any temporary file was renamed over it or removed.
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{"Plenk.AppImage"});
}

// Each mode differs in its group and other bits, so both lost and added bits are caught.
INSTANTIATE_TEST_SUITE_P(Modes, ReplaceKeepsMode, ::testing::Values(0755, 0700, 0750));

TEST(Replace, AMissingTargetIsAnErrorAndCreatesNothing) {
  TempDir dir;
  auto done = replace_file_atomically(dir.file("gone.AppImage"), as_bytes("new"));
  ASSERT_FALSE(done.ok());
  EXPECT_NE(done.error.find("cannot read the installed program"), std::string::npos) << done.error;
  // Nothing is created, so the missing target is detected before any temporary file is written.
  EXPECT_TRUE(list_folder(dir.path()).empty());
}

TEST(Replace, AFolderIsNotReplaced) {
  TempDir dir;
  auto done = replace_file_atomically(dir.path(), as_bytes("new"));
  EXPECT_FALSE(done.ok());
}

TEST(Replace, AnUnwritableFolderLeavesTheTargetAlone) {
  // Root ignores folder write permission, so the replacement would succeed and the test would
  // prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  std::string target = dir.file("Plenk.AppImage");
  write_file(target, "old");
  // With mode 0555 no temporary file can be created beside the target.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  // The folder's mode is put back right after the call and before any check, so a failing
  // expectation cannot leave a read-only folder behind.
  auto done = replace_file_atomically(target, as_bytes("new"));
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_FALSE(done.ok());
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{"Plenk.AppImage"});
}

// A full disk, imitated with a file-size limit so that it also bites when the tests run as root.
TEST(Replace, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
  TempDir dir;
  std::string target = dir.file("Plenk.AppImage");
  write_file(target, "old");
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process when a write passes RLIMIT_FSIZE. Ignoring it makes the
  // write fail with an error that the function can report.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // The 1024-byte soft limit is well below the 8192-byte payload, so the write must fail partway.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string big(8192, 'n');
  // The limit and handler are restored immediately, before ASSERT_FALSE can return early and leave
  // them in force for later tests.
  auto done = replace_file_atomically(target, as_bytes(big));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(done.ok());
  EXPECT_NE(done.error.find("cannot write the update"), std::string::npos) << done.error;
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{"Plenk.AppImage"});
}

// Builds a fake ProgramFinder that returns the mapped path for a known name and nullopt otherwise.
// The map is captured by value, so the lambda does not depend on the argument's lifetime.
ProgramFinder finder_with(std::map<std::string, std::string> programs) {
  return [programs](std::string_view name) -> std::optional<std::string> {
    auto it = programs.find(std::string(name));
    if (it == programs.end()) return std::nullopt;
    return it->second;
  };
}

struct CommandCase {
  const char* name;
  const char* bundle_type;
  std::map<std::string, std::string> programs;
  std::vector<std::string> argv;  // empty: an error is expected
  const char* error;
  // When set, the helper takes the package manager's place in argv.
  std::optional<std::string> helper = std::nullopt;
};

std::ostream& operator<<(std::ostream& os, const CommandCase& c) { return os << c.name; }

class PackageCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PackageCommand, BuildsArgvWithoutAShell) {
  const CommandCase& c = GetParam();
  // The package path is fixed and absolute, because relative paths are refused.
  auto command =
      package_install_command(c.bundle_type, "/tmp/plenk-update-x/update.pkg", finder_with(c.programs), c.helper);
  if (c.argv.empty()) {
    ASSERT_FALSE(command.ok());
    EXPECT_NE(command.error.find(c.error), std::string::npos) << command.error;
  } else {
    ASSERT_TRUE(command.ok()) << command.error;
    EXPECT_EQ(*command.value, c.argv);
  }
}

// With every tool present, these cases show the preference order: apt-get over dpkg for deb, and
// dnf over zypper over rpm for rpm.
const std::map<std::string, std::string> kEverything{
    {"pkexec", "/usr/bin/pkexec"}, {"apt-get", "/usr/bin/apt-get"}, {"dpkg", "/usr/bin/dpkg"},
    {"dnf", "/usr/bin/dnf"},       {"zypper", "/usr/bin/zypper"},   {"rpm", "/usr/bin/rpm"}};

// The pkexec path is whatever the finder returns, as "/bin/pkexec" shows. With a helper, argv is
// pkexec, helper, bundle type, path, and no package manager is needed ("rpm_with_helper" has only
// pkexec). pkexec is still required, and appimage bundles get no helper command at all.
INSTANTIATE_TEST_SUITE_P(
    Table, PackageCommand,
    ::testing::Values(
        CommandCase{"deb_with_apt", "deb", kEverything,
                    {"/usr/bin/pkexec", "/usr/bin/apt-get", "install", "-y", "/tmp/plenk-update-x/update.pkg"}, ""},
        CommandCase{"deb_with_dpkg_only", "deb", {{"pkexec", "/usr/bin/pkexec"}, {"dpkg", "/usr/bin/dpkg"}},
                    {"/usr/bin/pkexec", "/usr/bin/dpkg", "-i", "/tmp/plenk-update-x/update.pkg"}, ""},
        CommandCase{"rpm_with_dnf", "rpm", kEverything,
                    {"/usr/bin/pkexec", "/usr/bin/dnf", "install", "-y", "/tmp/plenk-update-x/update.pkg"}, ""},
        CommandCase{"rpm_with_zypper", "rpm", {{"pkexec", "/bin/pkexec"}, {"zypper", "/usr/bin/zypper"}, {"rpm", "/bin/rpm"}},
                    {"/bin/pkexec", "/usr/bin/zypper", "--non-interactive", "install", "/tmp/plenk-update-x/update.pkg"},
                    ""},
        CommandCase{"rpm_with_rpm_only", "rpm", {{"pkexec", "/usr/bin/pkexec"}, {"rpm", "/usr/bin/rpm"}},
                    {"/usr/bin/pkexec", "/usr/bin/rpm", "-U", "/tmp/plenk-update-x/update.pkg"}, ""},
        CommandCase{"deb_with_helper", "deb", kEverything,
                    {"/usr/bin/pkexec", "/usr/libexec/corvane-plenk/plenk-install-update", "deb",
                     "/tmp/plenk-update-x/update.pkg"},
                    "", "/usr/libexec/corvane-plenk/plenk-install-update"},
        CommandCase{"rpm_with_helper", "rpm", {{"pkexec", "/usr/bin/pkexec"}},
                    {"/usr/bin/pkexec", "/opt/plenk/libexec/corvane-plenk/plenk-install-update", "rpm",
                     "/tmp/plenk-update-x/update.pkg"},
                    "", "/opt/plenk/libexec/corvane-plenk/plenk-install-update"},
        CommandCase{"helper_still_needs_pkexec", "deb", {}, {}, "pkexec is not installed",
                    "/usr/libexec/corvane-plenk/plenk-install-update"},
        CommandCase{"helper_is_not_for_appimages", "appimage", kEverything, {}, "no package installer",
                    "/usr/libexec/corvane-plenk/plenk-install-update"},
        CommandCase{"no_pkexec", "deb", {{"apt-get", "/usr/bin/apt-get"}}, {}, "pkexec is not installed"},
        CommandCase{"no_package_manager", "rpm", {{"pkexec", "/usr/bin/pkexec"}, {"apt-get", "/usr/bin/apt-get"}}, {},
                    "no package manager for .rpm"},
        CommandCase{"appimage_is_not_a_package", "appimage", kEverything, {}, "no package installer"}),
    [](const auto& info) { return std::string(info.param.name); });

// Spaces, $( ), ';' and backticks all stay inside one argv element. Size 5 is pkexec, apt-get,
// install, -y, path.
TEST(PackageCommand, APathFullOfShellSyntaxStaysOneArgument) {
  std::string nasty = "/tmp/x y/$(touch pwned);rm -rf ~ `id`.deb";
  auto command = package_install_command("deb", nasty, finder_with(kEverything), std::nullopt);
  ASSERT_TRUE(command.ok()) << command.error;
  EXPECT_EQ(command.value->back(), nasty);
  EXPECT_EQ(command.value->size(), 5u);
}

// The empty string is refused as well, since it is not absolute.
TEST(PackageCommand, ARelativePathIsRefused) {
  // "-y" or "pkg.deb" would be read as an option or a package name from the archive.
  for (const char* path : {"update.deb", "-y", ""})
    EXPECT_FALSE(package_install_command("deb", path, finder_with(kEverything), std::nullopt).ok()) << path;
}

// The error names the program by its base name ("sh", not "/bin/sh") and appends its standard
// error. A program that cannot be started is reported as "cannot run" rather than as an exit
// status.
TEST(RunCommand, ReportsTheExitStatusAndErrorOutput) {
  auto ran = run_command({"/bin/sh", "-c", "echo 'dpkg: error: broken archive' >&2; exit 3"});
  ASSERT_FALSE(ran.ok());
  EXPECT_EQ(ran.error, "sh failed with exit status 3: dpkg: error: broken archive");
  EXPECT_TRUE(run_command({"/bin/sh", "-c", "exit 0"}).ok());
  auto missing = run_command({"/nonexistent/pkexec", "x"});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error.find("cannot run /nonexistent/pkexec"), std::string::npos) << missing.error;
}

// /bin/echo receives "$(touch …)" and ";" as literal arguments. The folder stays empty only if no
// shell interpreted them.
TEST(RunCommand, ArgumentsAreNotInterpretedByAShell) {
  TempDir dir;
  std::string marker = dir.file("pwned");
  auto ran = run_command({"/bin/echo", "$(touch " + marker + ")", ";", "touch", marker});
  EXPECT_TRUE(ran.ok()) << ran.error;
  EXPECT_TRUE(list_folder(dir.path()).empty());
}

}  // namespace
}  // namespace plenk::update

namespace plenk::update {
namespace {

TEST(RunCommand, ADismissedPasswordPromptIsSaidPlainly) {
  TempDir dir;
  std::string fake = dir.file("pkexec");
  // A program named pkexec that exits with 126 or 127 yields the plain password message instead of
  // the generic exit-status text.
  for (int code : {126, 127}) {
    write_file(fake, "#!/bin/sh\nexit " + std::to_string(code) + "\n");
    ASSERT_EQ(::chmod(fake.c_str(), 0755), 0);
    auto ran = run_command({fake, "/usr/bin/apt-get", "install", "-y", "/tmp/x.deb"});
    ASSERT_FALSE(ran.ok());
    EXPECT_EQ(ran.error, "the administrator password was not given, so the update was not installed");
  }
}

}  // namespace
}  // namespace plenk::update

namespace plenk::update {
namespace {

TEST(InstallHelper, IsFoundBesideTheInstalledProgramByItsResolvedPath) {
  TempDir root;
  // mkdir -p builds a bin folder and a libexec subfolder under the temporary root, mirroring an
  // installed layout.
  ASSERT_EQ(testing::run({"mkdir", "-p", root.file("usr/bin"), root.file("usr/libexec/corvane-plenk")}), 0);
  std::string program = root.file("usr/bin/corvane-plenk");
  write_file(program, "");
  // With no helper file present, the result is nullopt.
  EXPECT_EQ(find_install_helper(program), std::nullopt);

  std::string helper = root.file("usr/libexec/corvane-plenk/plenk-install-update");
  write_file(helper, "#!/bin/sh\n");
  ASSERT_EQ(::chmod(helper.c_str(), 0644), 0);
  EXPECT_EQ(find_install_helper(program), std::nullopt) << "a helper that cannot run is no helper";
  ASSERT_EQ(::chmod(helper.c_str(), 0755), 0);
  // Once the helper is executable, its canonical path is returned, so symlinks in the temporary
  // root are resolved before comparing. An empty program path gives nullopt.
  EXPECT_EQ(find_install_helper(program), std::filesystem::canonical(helper).string());
  EXPECT_EQ(find_install_helper(""), std::nullopt);
}

struct HelperCall {
  const char* name;
  std::vector<std::string> args;
  const char* error;
};

std::ostream& operator<<(std::ostream& os, const HelperCall& c) { return os << c.name; }

class HelperScript : public ::testing::TestWithParam<HelperCall> {};

// The helper runs as root; whatever it is handed that is not a package file is refused before
// any package manager is started.
TEST_P(HelperScript, RefusesAnythingButATypeAndAnAbsolutePackagePath) {
  // PLENK_UPDATE_SOURCE_DIR points at the source tree. Through sh -c, "helper" becomes $0 and "$@"
  // passes the case's arguments unchanged, and 2>&1 folds the script's messages into the captured
  // output.
  std::string script = std::string(PLENK_UPDATE_SOURCE_DIR) + "/polkit/plenk-install-update";
  std::vector<std::string> argv{"/bin/sh", "-c", script + " \"$@\" 2>&1", "helper"};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  std::string out;
  // Every refusal must exit with status 2.
  EXPECT_EQ(testing::run(argv, &out), 2);
  EXPECT_NE(out.find(GetParam().error), std::string::npos) << out;
}

// Exactly two arguments are accepted. The path must be absolute, which also catches "--purge", and
// must name an existing file, so /tmp is refused. "unknown_kind" uses the existing file /bin/sh,
// so only its type is wrong.
INSTANTIATE_TEST_SUITE_P(
    Table, HelperScript,
    ::testing::Values(HelperCall{"no_arguments", {}, "usage"}, HelperCall{"one_argument", {"deb"}, "usage"},
                      HelperCall{"three_arguments", {"deb", "/tmp/a.deb", "/tmp/b.deb"}, "usage"},
                      HelperCall{"relative_path", {"deb", "update.deb"}, "must be absolute"},
                      HelperCall{"option_as_path", {"deb", "--purge"}, "must be absolute"},
                      HelperCall{"missing_file", {"deb", "/nonexistent/update.deb"}, "no package at"},
                      HelperCall{"folder_as_file", {"deb", "/tmp"}, "no package at"},
                      HelperCall{"unknown_kind", {"msi", "/bin/sh"}, "unknown package type msi"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plenk::update
