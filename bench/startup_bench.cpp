// Start-up of the windowed program against a bare Qt window: the time from starting the process
// to its first window mapped on the screen, and the program's peak memory with a full message list.
//
// Every run starts the process afresh under an X server of the bench's own (Xvfb, started here),
// whose root window the bench watches for the first map of a top-level window. The program runs in
// a directory with a setup (its first window is then the About box) and, for the message table
// figures, a VORKA.TPS of 3 or of 32767 messages written by vorka-cli import; the About box is
// closed with its default button (a Return key sent to it) and the table's window mapping ends
// that run's start-up figure. The table's list is read from the About box on, and its rows may
// be drawn after the map, so the bench then watches the window's image for 300 ms and takes the
// time of its last change too: when the rows had been drawn. The program's peak resident size (VmHWM) is read
// after that.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 40;  // process starts per figure, by default
constexpr auto kWindowTimeout = std::chrono::seconds(20);

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
  std::exit(1);
}

// Starts `argv` in `dir` with `extraEnv` added to the environment and its output discarded.
pid_t spawn(const std::vector<std::string>& argv, const std::string& dir,
            const std::vector<std::string>& extraEnv, int keepFd = -1) {
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) vars.emplace_back(*e);
  vars.insert(vars.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = -1;
  const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) fail("cannot start " + argv[0]);
  return pid;
}

void stop(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// The peak resident size of process `pid` so far, in kilobytes (0 when it cannot be read).
long peakRssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// An Xvfb of the bench's own and a connection watching its root window for top-level maps.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (::pipe(fds) != 0) fail("pipe");
    server_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, "", {},
                    fds[1]);
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) fail("Xvfb did not start (install the xvfb package)");
    display_ = ":" + number;
    conn_ = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(conn_)) fail("cannot connect to Xvfb at " + display_);
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn_, screen_->root, XCB_CW_EVENT_MASK, &mask);
    returnKey_ = keycodeOf(0xff0d);  // XK_Return
    xcb_flush(conn_);
  }
  ~XServer() {
    xcb_disconnect(conn_);
    stop(server_);
  }

  const std::string& display() const { return display_; }

  // Waits for the next top-level window to be mapped; returns it, or nothing after the timeout.
  std::optional<xcb_window_t> nextMappedWindow() {
    const auto deadline = Clock::now() + kWindowTimeout;
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) {
        std::optional<xcb_window_t> mapped;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
          const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
          if (!map->override_redirect) mapped = map->window;
        }
        std::free(event);
        if (mapped) return mapped;
      }
      if (xcb_connection_has_error(conn_)) fail("lost the X server");
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd p{xcb_get_file_descriptor(conn_), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(left));
    }
  }

  // Watches what `window` shows until `until`: returns the time of its last change, when the
  // window came to show what it shows at the end (nothing when it could not be read).
  std::optional<Clock::time_point> lastChange(xcb_window_t window, Clock::time_point until) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, window), nullptr);
    if (geometry == nullptr) return std::nullopt;
    const uint16_t width = geometry->width, height = geometry->height;
    std::free(geometry);
    std::optional<Clock::time_point> changed;
    std::size_t last = 0;
    while (Clock::now() < until) {
      xcb_get_image_reply_t* image = xcb_get_image_reply(
          conn_, xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
      const auto taken = Clock::now();
      if (image == nullptr) return std::nullopt;
      const std::size_t hash = std::hash<std::string_view>()(
          std::string_view(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                           static_cast<std::size_t>(xcb_get_image_data_length(image))));
      std::free(image);
      if (!changed || hash != last) changed = taken;
      last = hash;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return changed;
  }

  // Presses and releases Return in `window`: the default button of a dialog.
  void pressReturn(xcb_window_t window) {
    for (uint8_t type : {uint8_t{XCB_KEY_PRESS}, uint8_t{XCB_KEY_RELEASE}}) {
      xcb_key_press_event_t key{};
      key.response_type = type;
      key.detail = returnKey_;
      key.time = XCB_CURRENT_TIME;
      key.root = screen_->root;
      key.event = window;
      key.child = XCB_NONE;
      key.same_screen = 1;
      xcb_send_event(conn_, 0, window,
                     type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                     reinterpret_cast<const char*>(&key));
    }
    xcb_flush(conn_);
  }

 private:
  xcb_keycode_t keycodeOf(xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        conn_, xcb_get_keyboard_mapping(conn_, setup->min_keycode, count), nullptr);
    if (reply == nullptr) fail("no keyboard mapping");
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    xcb_keycode_t found = 0;
    for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(reply) && found == 0; ++i) {
      if (syms[i] == keysym)
        found = static_cast<xcb_keycode_t>(setup->min_keycode + i / reply->keysyms_per_keycode);
    }
    std::free(reply);
    if (found == 0) fail("no key for Return");
    return found;
  }

  pid_t server_ = -1;
  std::string display_;
  xcb_connection_t* conn_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_keycode_t returnKey_ = 0;
};

XServer* server = nullptr;
fs::path setupDir;  // SETUP.TPS only
fs::path smallDir;  // SETUP.TPS and VORKA.TPS with 3 messages
fs::path fullDir;   // SETUP.TPS and VORKA.TPS with 32767 messages

// Writes `count` messages into dir's VORKA.TPS with vorka-cli import.
void writeMessages(const fs::path& dir, int count) {
  {
    std::ofstream lines(dir / "messages.jsonl");
    for (int i = 1; i <= count; ++i) {
      lines << R"({"MTB:MESSAGETEXT": "MESSAGE NUMBER )" << i << R"( OF THE FULL LIST", "MTB:SCRIPTNAME": "M)"
            << i << ".CFG\"}\n";
    }
  }
  const std::string cmd = std::string(VORKA_CLI_PROGRAM) + " import --kind message " +
                          (dir / "VORKA.TPS").string() + " < " + (dir / "messages.jsonl").string() +
                          " > /dev/null";
  if (std::system(cmd.c_str()) != 0) fail("vorka-cli import of the messages failed");
}

// Writes the three data directories with vorka-cli import.
void writeDataDirectories(const fs::path& root) {
  setupDir = root / "setup";
  smallDir = root / "small";
  fullDir = root / "full";
  for (const fs::path& dir : {setupDir, smallDir, fullDir}) {
    fs::create_directories(dir);
    std::ofstream(dir / "setup.jsonl") << R"({"CFG:QUAKECFGDIR": ")" << (root / "id1").string() << "/\"}\n";
    const std::string cmd = std::string(VORKA_CLI_PROGRAM) + " import --kind setup " +
                            (dir / "SETUP.TPS").string() + " < " + (dir / "setup.jsonl").string() +
                            " > /dev/null";
    if (std::system(cmd.c_str()) != 0) fail("vorka-cli import of the setup failed");
  }
  writeMessages(smallDir, 3);
  writeMessages(fullDir, 32767);
}

struct Sample {
  double ms = 0;
  double drawnMs = 0;  // the message table: to the last change of what it shows (its rows drawn)
  long peakKb = 0;
};
std::map<std::string, std::vector<Sample>> samples;

// One start of `program` in `dir`; the time to its first window, or with `toTable`, to the window
// after the first (the About box closed with Return), and the peak memory when it maps.
std::optional<Sample> startOnce(const std::vector<std::string>& program, const fs::path& dir, bool toTable) {
  const auto start = Clock::now();
  const pid_t pid = spawn(program, dir.string(), {"DISPLAY=" + server->display(), "QT_QPA_PLATFORM=xcb"});
  std::optional<xcb_window_t> window = server->nextMappedWindow();
  if (window && toTable) {
    server->pressReturn(*window);
    window = server->nextMappedWindow();
  }
  const auto end = Clock::now();
  Sample s;
  s.ms = std::chrono::duration<double, std::milli>(end - start).count();
  // The table's first paint follows its map, and its rows may come after that: what it shows is
  // watched for 300 ms, and its memory then counts too.
  if (toTable && window) {
    const std::optional<Clock::time_point> drawn =
        server->lastChange(*window, end + std::chrono::milliseconds(300));
    if (!drawn) fail("cannot read the window's image");
    s.drawnMs = std::chrono::duration<double, std::milli>(*drawn - start).count();
  }
  s.peakKb = peakRssKb(pid);
  stop(pid);
  if (!window) return std::nullopt;
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

// The figures, each with its program and its directory; `toTable` runs on past the About box.
struct Figure {
  const char* key;
  const char* label;
  std::vector<std::string> program;
  const fs::path* dir;
  bool toTable;
};

const std::vector<Figure>& figures() {
  static const std::vector<Figure> all = {
      {"bare", "bare Qt window, empty", {BARE_PROGRAM}, &setupDir, false},
      {"text", "bare Qt window with one line of text", {BARE_PROGRAM, "--text"}, &setupDir, false},
      {"about", "vorka, setup present: the About box", {VORKA_PROGRAM}, &setupDir, false},
      {"small", "vorka, 3 messages: the message table", {VORKA_PROGRAM}, &smallDir, true},
      {"table", "vorka, 32767 messages: the message table", {VORKA_PROGRAM}, &fullDir, true},
  };
  return all;
}

void printSummary(int runs) {
  auto ms = [](const std::string& key) {
    std::vector<double> v;
    for (const Sample& s : samples[key]) v.push_back(s.ms);
    return median(v);
  };
  const double bare = ms("bare"), text = ms("text");
  std::printf(
      "Start-up to the first window shown (%d runs each, interleaved; median, fastest), peak resident\n"
      "memory, and the median's ratio to the bare window, empty and with one line of text\n",
      runs);
  for (const Figure& f : figures()) {
    long peak = 0;
    double fastest = 1e300;
    for (const Sample& s : samples[f.key]) {
      peak = std::max(peak, s.peakKb);
      fastest = std::min(fastest, s.ms);
    }
    const double t = ms(f.key);
    std::printf("  %-42s %7.1f ms %7.1f ms %6.1f MiB  %5.2f x empty  %5.2f x text\n", f.label, t, fastest,
                static_cast<double>(peak) / 1024.0, t / bare, t / text);
  }
  std::printf("  the message table, 32767 against 3 messages: %.2f x (target at most 1.3)\n",
              ms("table") / ms("small"));
  auto drawn = [](const std::string& key) {
    std::vector<double> v;
    for (const Sample& s : samples[key]) v.push_back(s.drawnMs);
    return median(v);
  };
  std::printf(
      "To the message table's last change on the screen, its rows drawn (median): 3 messages %.1f ms,\n"
      "  32767 messages %.1f ms: %.2f x\n",
      drawn("small"), drawn("table"), drawn("table") / drawn("small"));
}

}  // namespace

// The figures are not run by the benchmark library's runner, which takes one figure after the
// other: here each round starts every program once, so that whatever else loads the machine falls
// on all figures alike. Usage: startup_bench [RUNS] (default 40).
int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kRuns;
  const fs::path root = fs::temp_directory_path() / ("vorka-startup-" + std::to_string(::getpid()));
  writeDataDirectories(root);
  server = new XServer;
  // One start of each program first, so that every figure is taken with its files in the page cache.
  (void)startOnce({BARE_PROGRAM, "--text"}, setupDir, false);
  (void)startOnce({VORKA_PROGRAM}, fullDir, true);
  for (int round = 0; round < runs; ++round) {
    for (const Figure& f : figures()) {
      const std::optional<Sample> s = startOnce(f.program, *f.dir, f.toTable);
      if (!s) fail(std::string(f.label) + ": no window was shown");
      samples[f.key].push_back(*s);
    }
  }
  printSummary(runs);
  delete server;
  fs::remove_all(root);
  return 0;
}
