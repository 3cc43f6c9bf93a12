// The installed program: `cmake --install` of this build into a temporary prefix puts every file
// in its place, the desktop entry starts the program in the user's data directory, and the two
// Debian packages built by CPack hold the same files between them. Beside them, the build's
// options configured afresh.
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

#include "platform/version.h"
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

// The keys of the desktop entry `text` (its one group, "[Desktop Entry]"); {} when it opens with
// anything else.
std::map<std::string, std::string> desktopEntryKeys(const std::string& text) {
  std::istringstream entry(text);
  std::map<std::string, std::string> keys;
  std::string line;
  if (!std::getline(entry, line) || line != "[Desktop Entry]") return keys;
  while (std::getline(entry, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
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

TEST_F(InstallTest, PutsProgramsFontEntryIconsAndManPagesInTheirPlaces) {
  for (const char* program : {"bin/vorka", "bin/vorka-cli", "libexec/vorka/vorka-desktop"}) {
    EXPECT_EQ(::access(installed(program).c_str(), X_OK), 0) << program << " is not an installed program";
  }
  // The launcher is no command: nothing but the two programs is on the PATH.
  EXPECT_EQ(filesUnder(installed("bin")), (std::set<std::string>{"vorka", "vorka-cli"}));
  // The pictures are built into the program: the fonts are all its data folder holds.
  std::set<std::string> fontFiles;
  for (const char* font : kFonts) {
    fontFiles.insert(std::string(font) + ".FNT");
    EXPECT_EQ(readFile(installed("share/vorka/" + std::string(font) + ".FNT")),
              readFile(VORKA_BINARY_DIR "/" + std::string(font) + ".FNT"))
        << font;
  }
  EXPECT_EQ(filesUnder(installed("share/vorka")), fontFiles);

  std::set<std::string> expectedIcons;
  for (unsigned size : {16u, 32u, 48u, 64u, 128u, 256u}) {
    const std::string icon = std::to_string(size) + "x" + std::to_string(size) + "/apps/vorka.png";
    expectedIcons.insert(icon);
    EXPECT_EQ(pngSize(readFile(installed("share/icons/hicolor/" + icon))), std::make_pair(size, size))
        << icon;
  }
  EXPECT_EQ(filesUnder(installed("share/icons/hicolor")), expectedIcons);

  // The entry starts the launcher by its full path under the prefix, with the icon's name.
  auto keys = desktopEntryKeys(readFile(installed("share/applications/vorka.desktop")));
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Version"], "1.4") << "the version of the desktop entry format, not the program's";
  EXPECT_EQ(keys["Name"], "VORKA");
  EXPECT_EQ(keys["Exec"], installed("libexec/vorka/vorka-desktop"));
  EXPECT_EQ(keys["TryExec"], keys["Exec"]);
  EXPECT_EQ(keys["Icon"], "vorka");
  EXPECT_EQ(keys["Terminal"], "false");

  // The AppStream metadata carries this version as its release.
  EXPECT_NE(readFile(installed("share/metainfo/org.vorka_banners.vorka.metainfo.xml"))
                .find(std::string("<release version=\"") + vorka::kVersion + "\""),
            std::string::npos);

  // The man pages, compressed without a stored name or time (gzip -n), made from each program's
  // --help and --version.
  for (const std::string program : {"vorka", "vorka-cli"}) {
    const std::string page = installed("share/man/man1/" + program + ".1.gz");
    const std::string bytes = readFile(page);
    ASSERT_GE(bytes.size(), 10u) << page;
    EXPECT_EQ(bytes.substr(0, 3), "\x1f\x8b\x08") << page << " is not gzip";
    EXPECT_EQ(bytes[3] & 0x08, 0) << page << " stores a file name";
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << page << " stores a time";
    TempDir work;
    ASSERT_EQ(run({"gzip", "-dc", page}, work.file("page")), 0);
    const std::string text = readFile(work.file("page"));
    EXPECT_NE(text.find(".TH "), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(" ") + vorka::kVersion + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("\\-\\-version"), std::string::npos) << "the options of --help are listed\n" << text;
    EXPECT_EQ(text.find(VORKA_BINARY_DIR), std::string::npos) << "the page names the build folder\n" << text;
  }
  // vorka-cli's page holds the help of each command, as that command prints it.
  TempDir work;
  ASSERT_EQ(run({"gzip", "-dc", installed("share/man/man1/vorka-cli.1.gz")}, work.file("page")), 0);
  const std::string cliPage = readFile(work.file("page"));
  EXPECT_NE(cliPage.find(".SS \"vorka-cli list\"\n.nf\nPrint the messages"), std::string::npos) << cliPage;
  EXPECT_NE(cliPage.find("Usage: vorka\\-cli generate "), std::string::npos) << cliPage;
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

TEST_P(LauncherTest, EntryStartsTheProgramInTheDataDirectoryWithTheDefaultFont) {
  const LauncherCase& c = GetParam();
  TempDir home;
  const std::string dataHome = c.xdgDataHome ? home.file("data") : home.file(".local/share");
  const std::string dataDir = dataHome + "/vorka";
  const std::string userFont = "the user's own font";
  if (c.userFontThere) {
    fs::create_directories(dataDir);
    writeFile(dataDir + "/DEFFONT.FNT", userFont);
  }

  // Started as the desktop starts it: the entry's Exec line, a program without arguments.
  const std::string exec = desktopEntryKeys(readFile(installed("share/applications/vorka.desktop")))["Exec"];
  ASSERT_FALSE(exec.empty());
  const std::string log = home.file("launcher.log");
  const pid_t pid = start({exec}, log,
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

// The two Debian packages hold exactly the installed files between them, under /usr: vorka-cli
// the terminal program, free of Qt, and vorka the windowed program, which depends on it. Each
// carries the copyright file made from LICENSE and the changelog.
TEST_F(InstallTest, DebianPackagesSplitTheInstalledFiles) {
  if (std::system("command -v dpkg-deb >/dev/null 2>&1") != 0) GTEST_SKIP() << "dpkg-deb is not installed";
  TempDir work;
  const std::string log = work.file("cpack.log");
  ASSERT_EQ(
      run({CPACK_COMMAND, "-G", "DEB", "-B", work.path(), "--config", VORKA_BINARY_DIR "/CPackConfig.cmake"},
          log),
      0)
      << readFile(log);
  const std::string version = vorka::kVersion;
  std::set<std::string> all;
  std::map<std::string, std::string> depends;
  // NAME_VERSION_ARCHITECTURE.deb, one per package.
  std::map<std::string, std::string> packages;
  for (const auto& entry : fs::directory_iterator(work.path())) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() == ".deb") packages[file.substr(0, file.find('_'))] = entry.path().string();
  }
  ASSERT_EQ(packages.size(), 2u) << readFile(log);
  for (const std::string name : {"vorka-cli", "vorka"}) {
    const std::string package = packages[name];
    EXPECT_NE(package.find("/" + name + "_" + version + "_"), std::string::npos) << package;
    const std::string tree = work.file(name + "-tree");
    ASSERT_EQ(run({"dpkg-deb", "-x", package, tree}, log), 0) << readFile(log);
    for (const auto& f : filesUnder(tree)) EXPECT_TRUE(all.insert(f).second) << f << " is in both packages";
    EXPECT_EQ(readFile(tree + "/usr/share/doc/" + name + "/copyright"),
              readFile(installed("share/doc/" + name + "/copyright")));
    ASSERT_EQ(run({"dpkg-deb", "-f", package, "Depends"}, work.file(name + ".depends")), 0);
    depends[name] = readFile(work.file(name + ".depends"));
  }
  std::set<std::string> expected;
  for (const auto& f : filesUnder(prefix_)) expected.insert("usr/" + f);
  EXPECT_EQ(all, expected);
  EXPECT_TRUE(fs::exists(work.file("vorka-cli-tree/usr/bin/vorka-cli")));
  EXPECT_TRUE(fs::exists(work.file("vorka-tree/usr/bin/vorka")));
  EXPECT_EQ(::access(work.file("vorka-tree/usr/libexec/vorka/vorka-desktop").c_str(), X_OK), 0);
  // The entry in the package names the launcher where the package puts it.
  EXPECT_EQ(desktopEntryKeys(readFile(work.file("vorka-tree/usr/share/applications/vorka.desktop")))["Exec"],
            "/usr/libexec/vorka/vorka-desktop");

  EXPECT_EQ(depends["vorka-cli"].find("qt"), std::string::npos) << depends["vorka-cli"];
  EXPECT_NE(depends["vorka-cli"].find("libstdc++6"), std::string::npos) << depends["vorka-cli"];
  EXPECT_NE(depends["vorka-cli"].find("libsimdjson"), std::string::npos) << depends["vorka-cli"];
  EXPECT_NE(depends["vorka"].find("vorka-cli (= " + version + ")"), std::string::npos) << depends["vorka"];
  EXPECT_NE(depends["vorka"].find("libqt6widgets6"), std::string::npos) << depends["vorka"];
}

// The copyright file is LICENSE in Debian's machine-readable form: its licence text, lines
// indented and empty lines written as " .", under the holders of its copyright line.
TEST_F(InstallTest, CopyrightFileCarriesTheLicence) {
  const std::string copyright = readFile(installed("share/doc/vorka/copyright"));
  EXPECT_EQ(
      copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
  const std::string license = readFile(VORKA_SOURCE_DIR "/LICENSE");
  const auto holders = license.find("Copyright (c) ");
  ASSERT_NE(holders, std::string::npos);
  const auto holdersEnd = license.find('\n', holders);
  EXPECT_NE(copyright.find("\nCopyright: " + license.substr(holders + 14, holdersEnd - holders - 14) + "\n"),
            std::string::npos)
      << copyright;
  std::string indented = "License: Expat\n";
  std::istringstream body(license.substr(holdersEnd + 2));
  for (std::string line; std::getline(body, line);) indented += line.empty() ? " .\n" : " " + line + "\n";
  ASSERT_NE(copyright.find(indented), std::string::npos) << copyright;
  EXPECT_EQ(copyright.substr(copyright.size() - indented.size()), indented) << "the licence ends the file";
}

// The build's options, each configured afresh from the sources in a folder of its own: the
// windows without Qt stop the configuration with a message, and without the tests the programs
// configure with GoogleTest and Google Benchmark out of reach (a package they are not found in is
// an error for a required find_package) and no test is written.
struct ConfigureCase {
  const char* name;
  std::vector<std::string> options;
  bool succeeds;
  const char* says;  // a text the configuration prints
  bool writesTests;  // ctest's file of tests is written
};

void PrintTo(const ConfigureCase& c, std::ostream* os) {
  *os << c.name;
}

class ConfigureTest : public ::testing::TestWithParam<ConfigureCase> {};

TEST_P(ConfigureTest, OptionsGiveTheBuildTheyName) {
  const ConfigureCase& c = GetParam();
  TempDir build;
  std::vector<std::string> argv = {
      CMAKE_COMMAND, "-S", VORKA_SOURCE_DIR,      "-B",
      build.path(),  "-G", VORKA_CMAKE_GENERATOR, "-DCMAKE_CXX_COMPILER=" VORKA_CXX_COMPILER};
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  const std::string log = build.file("configure.log");
  const int status = run(argv, log);
  const std::string output = readFile(log);
  EXPECT_EQ(status == 0, c.succeeds) << output;
  EXPECT_NE(output.find(c.says), std::string::npos) << output;
  if (!c.succeeds) return;
  EXPECT_EQ(fs::exists(build.file("CTestTestfile.cmake")), c.writesTests);
}

INSTANTIATE_TEST_SUITE_P(
    , ConfigureTest,
    ::testing::Values(ConfigureCase{"WindowsWithoutQt",
                                    {"-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON"},
                                    false,
                                    "Qt 6 Widgets and Test not found",
                                    false},
                      ConfigureCase{"TerminalProgramWithoutQt",
                                    {"-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON", "-DVORKA_BUILD_UI=OFF"},
                                    true,
                                    "Configuring done",
                                    true},
                      ConfigureCase{"ProgramsWithoutTestLibraries",
                                    {"-DBUILD_TESTING=OFF", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                                     "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"},
                                    true,
                                    "Configuring done",
                                    false},
                      ConfigureCase{"BenchmarksWithoutTests",
                                    {"-DBUILD_TESTING=OFF", "-DVORKA_BUILD_BENCH=ON"},
                                    false,
                                    "VORKA_BUILD_BENCH=ON needs BUILD_TESTING=ON",
                                    false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
