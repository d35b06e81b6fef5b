// The benchmarks' keyboard: it types letters into one window through XTest, which puts them into
// the X server's input as a keyboard's keys arrive, and stamps on CLOCK_MONOTONIC
//   - each key, just before the request that presses it goes to the server,
//   - the window's first damage after each key: the frame that shows it reached the server, and
//   - the arrival of each report the page sends to its HTTP endpoint on 127.0.0.1.
//
//   zarv-bench-keys WINDOW_ID KEYS SEED
//   zarv-bench-keys WINDOW_ID --frames SECONDS
//
// It prints "port <n>" once listening and waits for a line "go" on standard input. Then it raises
// and focuses the window, waits until the window has been quiet for a while, and types KEYS
// letters, a to z in turn, each after a quiet spell and a random pause (so keys fall at every
// phase of the frame clock), releasing each after its frame. At the end it prints, one a line,
//   key <index> <letter> <sent ns> <frame ns, or -1 when none came>
//   report <the report's body> <arrival ns>
//   delivered <the letters of the key presses the server delivered to the window>
// and "done". It fails when a key is down before its first key or after its last. With --frames
// it types nothing: it raises and focuses the window, waits until it is quiet, prints "counting"
// and then "frames <n>", the number of times the window was drawn in the next SECONDS.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

using Ns = long long;

constexpr Ns kMs = 1000000;
// The window counts as quiet once it had no damage for this long.
constexpr Ns kQuiet = 30 * kMs;
// Then a random pause of up to this.
constexpr Ns kPause = 30 * kMs;
// A key is released this long after its press at the latest, well within the server's
// auto-repeat delay, even when its frame is late.
constexpr Ns kReleaseBy = 250 * kMs;
constexpr Ns kFrameTimeout = 5000 * kMs;

Ns now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Ns>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "zarv-bench-keys: %s\n", what);
  std::exit(1);
}

// A minimal HTTP/1.1 endpoint: every request is stamped when its first bytes arrive and answered
// with 204 at once; its body is kept with the stamp.
class Endpoint {
 public:
  Endpoint() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      fail("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
  }

  int port() const { return port_; }
  const std::vector<std::pair<std::string, Ns>>& reports() const { return reports_; }

  void add_to(std::vector<pollfd>& fds) const {
    fds.push_back({listener_, POLLIN, 0});
    for (const Connection& connection : connections_) fds.push_back({connection.fd, POLLIN, 0});
  }

  // `fds` from `first` on are the ones add_to gave; `woke` is when poll returned.
  void handle(const std::vector<pollfd>& fds, std::size_t first, Ns woke) {
    for (std::size_t i = first + 1; i < fds.size(); ++i) {
      if (fds[i].revents) read_from(connections_[i - first - 1], woke);
    }
    std::erase_if(connections_, [](const Connection& c) { return c.fd < 0; });
    if (fds[first].revents & POLLIN) {
      int fd;
      while ((fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
        connections_.push_back({fd, {}, 0});
      }
    }
  }

 private:
  struct Connection {
    int fd;
    std::string buffer;
    Ns arrival;
  };

  void read_from(Connection& connection, Ns woke) {
    char chunk[4096];
    for (;;) {
      ssize_t got = read(connection.fd, chunk, sizeof chunk);
      if (got > 0) {
        if (connection.buffer.empty()) connection.arrival = woke;
        connection.buffer.append(chunk, static_cast<std::size_t>(got));
        continue;
      }
      if (got == 0) {
        close(connection.fd);
        connection.fd = -1;
      }
      break;
    }
    while (connection.fd >= 0 && take_request(connection)) {
      if (!connection.buffer.empty()) connection.arrival = woke;
    }
  }

  bool take_request(Connection& connection) {
    std::string& buffer = connection.buffer;
    std::size_t end = buffer.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::string head = buffer.substr(0, end);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::size_t body_length = 0;
    if (std::size_t at = head.find("\r\ncontent-length:"); at != std::string::npos) {
      body_length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
    }
    if (buffer.size() < end + 4 + body_length) return false;
    if (head.starts_with("post ")) {
      reports_.emplace_back(buffer.substr(end + 4, body_length), connection.arrival);
    }
    buffer.erase(0, end + 4 + body_length);
    static constexpr char kAnswer[] =
        "HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: *\r\n"
        "Access-Control-Allow-Headers: *\r\nContent-Length: 0\r\n\r\n";
    if (write(connection.fd, kAnswer, sizeof kAnswer - 1) < 0) {
      close(connection.fd);
      connection.fd = -1;
    }
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  std::vector<Connection> connections_;
  std::vector<std::pair<std::string, Ns>> reports_;
};

class Keyboard {
 public:
  Keyboard(Window window, Endpoint& endpoint) : window_(window), endpoint_(endpoint) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) fail("cannot open the display");
    int event, error, major, minor;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) fail("no XTest");
    if (!XDamageQueryExtension(display_, &damage_event_, &error)) fail("no DAMAGE");
    damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
    int xi_event;
    if (!XQueryExtension(display_, "XInputExtension", &xi_opcode_, &xi_event, &error))
      fail("no XI");
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_KeyPress);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display_, window_, &mask, 1);
    if (any_key_down()) fail("a key is down before the first key");
    XRaiseWindow(display_, window_);
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
    last_damage_ = now_ns();
  }

  // Waits until the window has had no damage for kQuiet and then for a random pause, and starts
  // over when damage comes in the pause.
  void settle(std::mt19937& random) {
    std::uniform_int_distribution<Ns> pause(0, kPause);
    for (;;) {
      while (now_ns() - last_damage_ < kQuiet) pump(last_damage_ + kQuiet);
      Ns damaged = last_damage_;
      pump(now_ns() + pause(random));
      if (last_damage_ == damaged) return;
    }
  }

  // Presses and releases the key of `letter`; the press's stamp and its frame's (or -1).
  std::pair<Ns, Ns> type(char letter) {
    char name[2] = {letter, 0};
    KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
    frame_ = -1;
    Ns sent = now_ns();
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XFlush(display_);
    waiting_ = true;
    bool released = false;
    while (frame_ < 0 && now_ns() - sent < kFrameTimeout) {
      Ns release_at = sent + kReleaseBy;
      pump(released ? sent + kFrameTimeout : release_at);
      if (!released && (frame_ >= 0 || now_ns() >= release_at)) {
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
        released = true;
      }
    }
    if (!released) {
      XTestFakeKeyEvent(display_, code, False, CurrentTime);
      XFlush(display_);
    }
    waiting_ = false;
    return {sent, frame_};
  }

  // Whether a key is down, once the server has handled every request sent. Without that wait a
  // release sent just before the program ends can be lost, and its key stays down for the next
  // sender, whose press of it the server then drops.
  bool any_key_down() {
    XSync(display_, False);
    char keymap[32];
    XQueryKeymap(display_, keymap);
    return std::any_of(keymap, keymap + sizeof keymap, [](char bits) { return bits != 0; });
  }

  int frames() const { return frames_; }

  // The letters of the key presses the server delivered to the window, repeats marked "*".
  const std::string& delivered() const { return delivered_; }

  // Handles X events and reports until `deadline`, or until a frame came while one is awaited.
  void pump(Ns deadline) {
    for (;;) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == damage_event_ + XDamageNotify) {
          Ns at = now_ns();
          XDamageSubtract(display_, damage_, None, None);
          last_damage_ = at;
          ++frames_;
          if (waiting_ && frame_ < 0) frame_ = at;
        } else if (event.type == GenericEvent && event.xcookie.extension == xi_opcode_ &&
                   XGetEventData(display_, &event.xcookie)) {
          auto* key = static_cast<XIDeviceEvent*>(event.xcookie.data);
          KeySym symbol = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(key->detail), 0, 0);
          const char* name = XKeysymToString(symbol);
          delivered_ += name && name[0] && !name[1] ? name[0] : '?';
          if (key->flags & XIKeyRepeat) delivered_ += '*';
          XFreeEventData(display_, &event.xcookie);
        }
      }
      if (waiting_ && frame_ >= 0) return;
      Ns left = deadline - now_ns();
      if (left <= 0) return;
      std::vector<pollfd> fds{{ConnectionNumber(display_), POLLIN, 0}};
      endpoint_.add_to(fds);
      int timeout = static_cast<int>((left + kMs - 1) / kMs);
      if (poll(fds.data(), fds.size(), timeout) > 0) endpoint_.handle(fds, 1, now_ns());
    }
  }

 private:
  Display* display_ = nullptr;
  Window window_;
  Endpoint& endpoint_;
  int damage_event_ = 0;
  int xi_opcode_ = 0;
  Damage damage_ = 0;
  Ns last_damage_ = 0;
  Ns frame_ = -1;
  bool waiting_ = false;
  int frames_ = 0;
  std::string delivered_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: zarv-bench-keys WINDOW_ID KEYS SEED | WINDOW_ID --frames SECONDS\n", stderr);
    return 2;
  }
  Window window = std::strtoul(argv[1], nullptr, 0);
  std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
  if (std::strcmp(argv[2], "--frames") == 0) {
    Endpoint unused;
    Keyboard keyboard(window, unused);
    keyboard.settle(random);
    std::puts("counting");
    std::fflush(stdout);
    int before = keyboard.frames();
    keyboard.pump(now_ns() + static_cast<Ns>(std::atof(argv[3]) * 1e9));
    std::printf("frames %d\n", keyboard.frames() - before);
    return 0;
  }
  int keys = std::atoi(argv[2]);

  Endpoint endpoint;
  std::printf("port %d\n", endpoint.port());
  std::fflush(stdout);
  char line[64];
  if (!std::fgets(line, sizeof line, stdin) || std::strncmp(line, "go", 2) != 0) return 1;

  Keyboard keyboard(window, endpoint);
  std::vector<std::pair<Ns, Ns>> typed;
  for (int i = 0; i < keys; ++i) {
    keyboard.settle(random);
    typed.push_back(keyboard.type(static_cast<char>('a' + i % 26)));
  }
  // Each key brings two reports (its keydown and its frame).
  Ns deadline = now_ns() + 3000 * kMs;
  while (endpoint.reports().size() < 2 * typed.size() && now_ns() < deadline) {
    keyboard.pump(std::min(deadline, now_ns() + 50 * kMs));
  }

  for (std::size_t i = 0; i < typed.size(); ++i) {
    std::printf("key %zu %c %lld %lld\n", i, static_cast<char>('a' + i % 26), typed[i].first,
                typed[i].second);
  }
  for (const auto& [body, arrival] : endpoint.reports()) {
    std::printf("report %s %lld\n", body.c_str(), arrival);
  }
  if (keyboard.any_key_down()) fail("a key is still down after the last key");
  std::printf("delivered %s\n", keyboard.delivered().c_str());
  std::puts("done");
  return 0;
}
