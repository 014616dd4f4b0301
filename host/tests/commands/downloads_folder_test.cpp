// The Downloads folder as the desktop names it, checked in a child process with its own HOME
// and XDG_CONFIG_HOME so the real GLib lookup runs.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#ifndef PROBE_PATH
#error "PROBE_PATH must name the save_download_probe program"
#endif

namespace {

using Json = nlohmann::json;

class FreshHome : public ::testing::Test {
 protected:
  void SetUp() override {
    g_autofree char* dir = g_dir_make_tmp("plenk-home-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    home_ = dir;
    config_ = home_ + "/config";
    ASSERT_EQ(g_mkdir_with_parents(config_.c_str(), 0700), 0);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + home_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  void write_user_dirs(const std::string& text) {
    std::ofstream(config_ + "/user-dirs.dirs") << text;
  }

  // The probe's reply for these arguments.
  Json save(const Json& args) {
    std::string home_env = "HOME=" + home_;
    std::string config_env = "XDG_CONFIG_HOME=" + config_;
    std::string json = args.dump();
    const char* argv[] = {PROBE_PATH, json.c_str(), nullptr};
    const char* envp[] = {home_env.c_str(), config_env.c_str(), "LANG=C.UTF-8", nullptr};
    g_autofree char* out = nullptr;
    g_autofree char* err = nullptr;
    int status = 0;
    g_autoptr(GError) error = nullptr;
    bool ran = g_spawn_sync(nullptr, const_cast<char**>(argv), const_cast<char**>(envp),
                            G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, &error);
    EXPECT_TRUE(ran) << (error ? error->message : "");
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << err;
    return Json::parse(out ? out : "null");
  }

  std::string home_;
  std::string config_;
};

TEST_F(FreshHome, UsesTheDesktopDownloadSettingAndCreatesIt) {
  write_user_dirs("XDG_DOWNLOAD_DIR=\"$HOME/Fetched files\"\n");
  Json reply = save({{"name", "notes.txt"}, {"contents", "hello"}});
  ASSERT_TRUE(reply.contains("ok")) << reply.dump();
  EXPECT_EQ(reply["ok"], home_ + "/Fetched files/notes.txt");
  EXPECT_TRUE(g_file_test((home_ + "/Fetched files/notes.txt").c_str(), G_FILE_TEST_IS_REGULAR));
}

TEST_F(FreshHome, FallsBackToDownloadsInTheHomeFolder) {
  Json first = save({{"name", "Corvane Plenk backup 2026-12-11.json"}, {"contents", "{}"}});
  Json second = save({{"name", "Corvane Plenk backup 2026-12-11.json"}, {"contents", "{}"}});
  EXPECT_EQ(first["ok"], home_ + "/Downloads/Corvane Plenk backup 2026-12-11.json");
  EXPECT_EQ(second["ok"], home_ + "/Downloads/Corvane Plenk backup 2026-12-11 (2).json");
}

TEST_F(FreshHome, Base64ContentsAreWrittenAsBytes) {
  Json reply = save({{"name", "report.pdf"}, {"contents", "JVBERi0xLjQKAP8="}, {"base64", true}});
  ASSERT_TRUE(reply.contains("ok")) << reply.dump();
  g_autofree char* bytes = nullptr;
  gsize length = 0;
  ASSERT_TRUE(g_file_get_contents(reply["ok"].get<std::string>().c_str(), &bytes, &length, nullptr));
  EXPECT_EQ(std::string(bytes, length), std::string("%PDF-1.4\n\0\xff", 11));
}

TEST_F(FreshHome, UnusableDownloadFolderGivesTheSystemText) {
  // The configured folder's parent is a plain file, so the folder can never be made.
  std::ofstream(home_ + "/blocked") << "x";
  write_user_dirs("XDG_DOWNLOAD_DIR=\"$HOME/blocked/Downloads\"\n");
  Json reply = save({{"name", "a.txt"}, {"contents", "x"}});
  ASSERT_TRUE(reply.contains("error")) << reply.dump();
  EXPECT_EQ(reply["error"], g_strerror(ENOTDIR));
}

}  // namespace
