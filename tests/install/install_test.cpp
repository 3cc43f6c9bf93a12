// The installed program: `cmake --install` of this build into a temporary prefix puts every file
// in its place, the desktop launcher starts the program in the user's data directory, and the
// Debian package built by CPack holds the same files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using vorka::testing::readFile;
using vorka::testing::TempDir;
using vorka::testing::writeFile;

// The fonts the program ships, each built from resources/fonts/<name>.txt into <name>.FNT.
constexpr const char* kFonts[] = {"DEFFONT", "NARROW", "BOLD", "QUAKE"};

// Starts `argv` with its output (stdout and stderr) in `outPath`, the environment changed by
// `env` (a value of "" removes the variable). Returns the child's id, or -1.
pid_t start(const std::vector<std::string>& argv, const std::string& outPath,
            const std::map<std::string, std::string>& env = {}) {
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    if (env.count(var.substr(0, var.find('='))) == 0) vars.push_back(var);
  }
  for (const auto& [name, value] : env) {
    if (!value.empty()) vars.push_back(name + "=" + value);
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// Runs `argv` to its end; returns its exit status (-1 when it could not start or was killed).
int run(const std::vector<std::string>& argv, const std::string& outPath) {
  const pid_t pid = start(argv, outPath);
  if (pid < 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Every regular file under `root`, as paths relative to it.
std::set<std::string> filesUnder(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

// The width and height of a PNG image, from its IHDR chunk; {0, 0} when `bytes` is no PNG.
std::pair<unsigned, unsigned> pngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    return {0, 0};
  }
  auto big32 = [&](std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {big32(16), big32(20)};
}

class InstallTest : public ::testing::Test {
 protected:
  // One installation for the whole suite: the tests only read it.
  static void SetUpTestSuite() {
    scratch_ = new TempDir;
    prefix_ = scratch_->file("prefix");
    installStatus_ = run({CMAKE_COMMAND, "--install", VORKA_BINARY_DIR, "--prefix", prefix_},
                         scratch_->file("install.log"));
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(installStatus_, 0) << readFile(scratch_->file("install.log")); }

  static std::string installed(const std::string& relative) { return prefix_ + "/" + relative; }

  static TempDir* scratch_;
  static std::string prefix_;
  static int installStatus_;
};

TempDir* InstallTest::scratch_ = nullptr;
std::string InstallTest::prefix_;
int InstallTest::installStatus_ = -1;

TEST_F(InstallTest, PutsProgramsFontPicturesEntryAndIconsInTheirPlaces) {
  for (const char* program : {"bin/vorka", "bin/vorka-cli", "bin/vorka-desktop"}) {
    EXPECT_EQ(::access(installed(program).c_str(), X_OK), 0) << program << " is not an installed program";
  }
  for (const char* font : kFonts) {
    EXPECT_EQ(readFile(installed("share/vorka/" + std::string(font) + ".FNT")),
              readFile(VORKA_BINARY_DIR "/" + std::string(font) + ".FNT"))
        << font;
  }

  // The About box, the background and the 58 pictures of the Quake character chart, with the
  // two icon sizes the program draws.
  std::set<std::string> pictures;
  for (const auto& name : filesUnder(installed("share/vorka/pictures"))) {
    EXPECT_NE(pngSize(readFile(installed("share/vorka/pictures/" + name))).first, 0u) << name;
    pictures.insert(name);
  }
  EXPECT_EQ(pictures.size(), 62u);
  for (const char* name : {"ABOUT_BMP.png", "BGRND_BMP.png", "SMALL001_BMP.png", "SMALL159_BMP.png"}) {
    EXPECT_EQ(pictures.count(name), 1u) << name;
  }

  for (unsigned size : {16u, 32u}) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(pngSize(readFile(installed("share/icons/hicolor/" + dir + "/apps/vorka.png"))),
              std::make_pair(size, size))
        << dir;
  }

  // The entry starts the launcher by name, as the desktop finds it on the PATH, with the icon's name.
  std::istringstream entry(readFile(installed("share/applications/vorka.desktop")));
  std::map<std::string, std::string> keys;
  std::string line;
  std::getline(entry, line);
  EXPECT_EQ(line, "[Desktop Entry]");
  while (std::getline(entry, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Name"], "VORKA");
  EXPECT_EQ(keys["Exec"], "vorka-desktop");
  EXPECT_EQ(keys["Icon"], "vorka");
  EXPECT_EQ(keys["Terminal"], "false");
}

// The installed vorka-cli reads each installed font back as the glyphs of the font's source.
TEST_F(InstallTest, InstalledCliReadsTheInstalledFonts) {
  TempDir work;
  const std::string out = work.file("out.txt");
  auto glyphs = [](const std::string& text) {
    const auto first = text.find("\nletter ");
    return first == std::string::npos ? std::string() : text.substr(first);
  };
  for (const char* font : kFonts) {
    const std::string name(font);
    ASSERT_EQ(
        run({installed("bin/vorka-cli"), "font-export", installed("share/vorka/" + name + ".FNT")}, out), 0)
        << readFile(out);
    const std::string exported = glyphs(readFile(out));
    EXPECT_FALSE(exported.empty()) << readFile(out);
    EXPECT_EQ(exported, glyphs(readFile(VORKA_SOURCE_DIR "/resources/fonts/" + name + ".txt"))) << name;
  }
}

// The launcher's data directory: where it is, and what it holds after the program has started.
struct LauncherCase {
  const char* name;
  bool xdgDataHome;    // XDG_DATA_HOME set (to a folder of its own), or only HOME
  bool userFontThere;  // the data directory exists already with a font of the user's
};

void PrintTo(const LauncherCase& c, std::ostream* os) {
  *os << c.name;
}

class LauncherTest : public InstallTest, public ::testing::WithParamInterface<LauncherCase> {};

TEST_P(LauncherTest, StartsTheProgramInTheDataDirectoryWithTheDefaultFont) {
  const LauncherCase& c = GetParam();
  TempDir home;
  const std::string dataHome = c.xdgDataHome ? home.file("data") : home.file(".local/share");
  const std::string dataDir = dataHome + "/vorka";
  const std::string userFont = "the user's own font";
  if (c.userFontThere) {
    fs::create_directories(dataDir);
    writeFile(dataDir + "/DEFFONT.FNT", userFont);
  }

  const std::string log = home.file("launcher.log");
  const pid_t pid = start({installed("bin/vorka-desktop")}, log,
                          {{"HOME", home.path()},
                           {"XDG_DATA_HOME", c.xdgDataHome ? dataHome : ""},
                           {"QT_QPA_PLATFORM", "offscreen"},
                           {"ASAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_GT(pid, 0);

  // The launcher replaces itself by the program, which then waits in its first window: the same
  // process is the installed vorka, working in the data directory.
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline &&
         fs::read_symlink(proc + "/exe", ec) != fs::canonical(installed("bin/vorka"))) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const fs::path exe = fs::read_symlink(proc + "/exe", ec);
  const fs::path cwd = fs::read_symlink(proc + "/cwd", ec);
  int status = 0;
  const bool stillRunning = ::waitpid(pid, &status, WNOHANG) == 0;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);

  ASSERT_TRUE(stillRunning) << readFile(log);
  EXPECT_EQ(exe, fs::canonical(installed("bin/vorka")));
  EXPECT_EQ(cwd, fs::canonical(dataDir));
  // Every installed font is copied in; a font of that name already there is the user's and kept.
  for (const char* font : kFonts) {
    const std::string name = std::string(font) + ".FNT";
    const bool users = c.userFontThere && name == "DEFFONT.FNT";
    EXPECT_EQ(readFile(dataDir + "/" + name), users ? userFont : readFile(installed("share/vorka/" + name)))
        << name;
    EXPECT_FALSE(fs::exists(dataDir + "/." + name + ".part")) << "the copy's temporary file is left behind";
  }
}

INSTANTIATE_TEST_SUITE_P(, LauncherTest,
                         ::testing::Values(LauncherCase{"FirstStartInHome", false, false},
                                           LauncherCase{"FirstStartInXdgDataHome", true, false},
                                           LauncherCase{"UserFontKept", false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// The Debian package holds exactly the installed files, under /usr, and names the libraries it needs.
TEST_F(InstallTest, DebianPackageHoldsTheSameFiles) {
  if (std::system("command -v dpkg-deb >/dev/null 2>&1") != 0) GTEST_SKIP() << "dpkg-deb is not installed";
  TempDir work;
  const std::string log = work.file("cpack.log");
  ASSERT_EQ(
      run({CPACK_COMMAND, "-G", "DEB", "-B", work.path(), "--config", VORKA_BINARY_DIR "/CPackConfig.cmake"},
          log),
      0)
      << readFile(log);
  std::string package;
  for (const auto& entry : fs::directory_iterator(work.path())) {
    if (entry.path().extension() == ".deb") package = entry.path().string();
  }
  ASSERT_FALSE(package.empty()) << readFile(log);

  const std::string tree = work.file("tree");
  ASSERT_EQ(run({"dpkg-deb", "-x", package, tree}, log), 0) << readFile(log);
  std::set<std::string> expected;
  for (const auto& f : filesUnder(prefix_)) expected.insert("usr/" + f);
  EXPECT_EQ(filesUnder(tree), expected);
  EXPECT_EQ(readFile(tree + "/usr/share/vorka/DEFFONT.FNT"), readFile(installed("share/vorka/DEFFONT.FNT")));
  EXPECT_EQ(::access((tree + "/usr/bin/vorka-desktop").c_str(), X_OK), 0);

  ASSERT_EQ(run({"dpkg-deb", "-f", package, "Package", "Depends"}, work.file("fields.txt")), 0);
  const std::string fields = readFile(work.file("fields.txt"));
  EXPECT_NE(fields.find("Package: vorka"), std::string::npos) << fields;
  EXPECT_NE(fields.find("libqt6widgets6"), std::string::npos) << fields;
}

}  // namespace
