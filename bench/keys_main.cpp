// The benchmarks' keyboard: it types letters into one window through XTest, which puts them into
// the X server's input as a keyboard's keys arrive, and stamps on CLOCK_MONOTONIC
//   - each key, just before the request that presses it goes to the server,
//   - the window's first damage after each key: the frame that shows it reached the server, and
//   - the arrival of each report the page sends to its HTTP endpoint on 127.0.0.1.
//
//   zarv-bench-keys WINDOW_ID KEYS SEED [--shows PIXELS...]
//   zarv-bench-keys WINDOW_ID --resize WIDTHxHEIGHT:PIXELS...
//   zarv-bench-keys WINDOW_ID --frames SECONDS
//
// It prints "port <n>" once listening and waits for a line "go" on standard input. Then it raises
// and focuses the window, waits until the window has been quiet for a while, and types KEYS
// letters, a to z in turn, each after a quiet spell and a random pause (so keys fall at every
// phase of the frame clock), releasing each after its frame. At the end it prints, one a line,
//   key <index> <letter> <sent ns> <frame ns, or -1 when none came>
//   report <the report's body> <arrival ns>
//   delivered <the letters of the key presses the server delivered to the window>
// and "done". It fails when a key is down before its first key or after its last.
//
// With --shows a key's frame is the first damage after the key after which the window shows the
// key's PIXELS (one for each key: X,Y,RRGGBB, points of the window and their colours, joined by
// "+"), read with XGetImage as each damage arrives. That frame may come after the next key is
// typed (a page drawn an update late shows a key's echo only with the next key's frame): the next
// key goes once a key is released, and every key still waiting for its frame is watched. With
// --resize it types nothing: it resizes the window to each size in turn, after a quiet spell, and
// prints "resize <index> <sent ns> <frame ns, or -1>", the frame being the first damage after
// which the window shows that size's PIXELS. With --frames it types nothing: it raises and
// focuses the window, waits until it is quiet, prints "counting" and then "frames <n>", the
// number of times the window was drawn in the next SECONDS.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <utility>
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
// How far each channel of a pixel may be from the awaited colour.
constexpr int kTolerance = 6;

Ns now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Ns>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "zarv-bench-keys: %s\n", what);
  std::exit(1);
}

int on_x_error(Display* display, XErrorEvent* error) {
  // A point outside the window, as it is while a resize has yet to take effect, shows nothing.
  if (error->request_code == X_GetImage && error->error_code == BadMatch) return 0;
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  fail(text);
}

// A point of the window and the colour awaited there.
struct Pixel {
  int x = 0;
  int y = 0;
  unsigned long colour = 0;
};

// "X,Y,RRGGBB+X,Y,RRGGBB..."
std::vector<Pixel> pixels_of(const char* text) {
  std::vector<Pixel> pixels;
  for (int used = 0;; ++text) {
    Pixel pixel;
    if (std::sscanf(text, "%d,%d,%lx%n", &pixel.x, &pixel.y, &pixel.colour, &used) != 3) {
      fail("pixels are X,Y,RRGGBB joined by +");
    }
    pixels.push_back(pixel);
    text += used;
    if (*text != '+') return pixels;
  }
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
    XSetErrorHandler(on_x_error);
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

  // Presses the key of `letter` and releases it after its frame, kReleaseBy after the press at the
  // latest; the frame may come later.
  void type(char letter, std::vector<Pixel> shows) {
    char name[2] = {letter, 0};
    KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
    std::size_t key = await_frame(std::move(shows));
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XFlush(display_);
    pump(awaited_[key].sent + kReleaseBy, key);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }

  // Resizes the window and waits for its frame, kFrameTimeout at most.
  void resize(unsigned width, unsigned height, std::vector<Pixel> shows) {
    std::size_t request = await_frame(std::move(shows));
    XResizeWindow(display_, window_, width, height);
    XFlush(display_);
    pump(awaited_[request].sent + kFrameTimeout, request);
  }

  // Waits for the frames still awaited, until kFrameTimeout after the last request.
  void finish() {
    Ns deadline = awaited_.empty() ? 0 : awaited_.back().sent + kFrameTimeout;
    for (std::size_t i = 0; i < awaited_.size(); ++i) pump(deadline, i);
  }

  // What each key or resize waited for, in order.
  struct Awaited {
    Ns sent;
    std::vector<Pixel> shows;  // none: any damage
    Ns frame = -1;
  };
  const std::vector<Awaited>& awaited() const { return awaited_; }

  // Whether the window shows the pixels now.
  bool shows(const std::vector<Pixel>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [this](const Pixel& pixel) {
      XImage* image = XGetImage(display_, window_, pixel.x, pixel.y, 1, 1, AllPlanes, ZPixmap);
      if (!image) return false;
      unsigned long value = XGetPixel(image, 0, 0);
      bool near = true;
      int shift = 16;
      for (unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask}) {
        // The visuals here have 8 bits a channel.
        long channel = static_cast<long>((value & mask) >> std::countr_zero(mask));
        long wanted = static_cast<long>((pixel.colour >> shift) & 0xff);
        near = near && std::abs(channel - wanted) <= kTolerance;
        shift -= 8;
      }
      XDestroyImage(image);
      return near;
    });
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

  // Handles X events and reports until `deadline`, or until the frame of awaited_[until] came.
  void pump(Ns deadline, std::size_t until = kNone) {
    for (;;) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == damage_event_ + XDamageNotify) {
          Ns at = now_ns();
          XDamageSubtract(display_, damage_, None, None);
          last_damage_ = at;
          ++frames_;
          // Every request still waiting for its frame is looked at; the read follows the damage
          // by a round trip.
          for (std::size_t i = open_; i < awaited_.size(); ++i) {
            Awaited& awaited = awaited_[i];
            if (awaited.frame < 0 && shows(awaited.shows)) awaited.frame = at;
          }
          while (open_ < awaited_.size() && awaited_[open_].frame >= 0) ++open_;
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
      if (until != kNone && awaited_[until].frame >= 0) return;
      Ns left = deadline - now_ns();
      if (left <= 0) return;
      std::vector<pollfd> fds{{ConnectionNumber(display_), POLLIN, 0}};
      endpoint_.add_to(fds);
      int timeout = static_cast<int>((left + kMs - 1) / kMs);
      if (poll(fds.data(), fds.size(), timeout) > 0) endpoint_.handle(fds, 1, now_ns());
    }
  }

 private:
  static constexpr std::size_t kNone = -1;

  // Stamps a request whose frame is awaited, just before it goes; its index.
  std::size_t await_frame(std::vector<Pixel> shows) {
    awaited_.push_back({now_ns(), std::move(shows)});
    return awaited_.size() - 1;
  }

  Display* display_ = nullptr;
  Window window_;
  Endpoint& endpoint_;
  std::vector<Awaited> awaited_;
  std::size_t open_ = 0;  // the first of awaited_ whose frame has not come
  int damage_event_ = 0;
  int xi_opcode_ = 0;
  Damage damage_ = 0;
  Ns last_damage_ = 0;
  int frames_ = 0;
  std::string delivered_;
};

}  // namespace

int usage() {
  std::fputs(
      "usage: zarv-bench-keys WINDOW_ID KEYS SEED [--shows PIXELS...]\n"
      "       zarv-bench-keys WINDOW_ID --resize WIDTHxHEIGHT:PIXELS...\n"
      "       zarv-bench-keys WINDOW_ID --frames SECONDS\n",
      stderr);
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  Window window = std::strtoul(argv[1], nullptr, 0);
  std::mt19937 random;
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
  if (std::strcmp(argv[2], "--resize") == 0) {
    Endpoint unused;
    Keyboard keyboard(window, unused);
    for (int i = 3; i < argc; ++i) {
      unsigned width, height;
      int used = 0;
      if (std::sscanf(argv[i], "%ux%u:%n", &width, &height, &used) != 2 || !used) return usage();
      keyboard.settle(random);
      keyboard.resize(width, height, pixels_of(argv[i] + used));
    }
    keyboard.finish();
    for (std::size_t i = 0; i < keyboard.awaited().size(); ++i) {
      const auto& resized = keyboard.awaited()[i];
      std::printf("resize %zu %lld %lld\n", i, resized.sent, resized.frame);
    }
    std::puts("done");
    return 0;
  }
  int keys = std::atoi(argv[2]);
  random.seed(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
  std::vector<std::vector<Pixel>> shows;
  if (argc > 4) {
    if (std::strcmp(argv[4], "--shows") != 0) return usage();
    for (int i = 5; i < argc; ++i) shows.push_back(pixels_of(argv[i]));
    if (shows.size() != static_cast<std::size_t>(keys)) fail("--shows takes pixels for each key");
  }

  Endpoint endpoint;
  std::printf("port %d\n", endpoint.port());
  std::fflush(stdout);
  char line[64];
  if (!std::fgets(line, sizeof line, stdin) || std::strncmp(line, "go", 2) != 0) return 1;

  Keyboard keyboard(window, endpoint);
  for (int i = 0; i < keys; ++i) {
    keyboard.settle(random);
    keyboard.type(static_cast<char>('a' + i % 26), shows.empty() ? std::vector<Pixel>() : shows[i]);
  }
  keyboard.finish();
  // Each key brings two reports (its keydown and its frame).
  Ns deadline = now_ns() + 3000 * kMs;
  while (endpoint.reports().size() < 2 * keyboard.awaited().size() && now_ns() < deadline) {
    keyboard.pump(std::min(deadline, now_ns() + 50 * kMs));
  }

  for (std::size_t i = 0; i < keyboard.awaited().size(); ++i) {
    const auto& key = keyboard.awaited()[i];
    std::printf("key %zu %c %lld %lld\n", i, static_cast<char>('a' + i % 26), key.sent, key.frame);
  }
  for (const auto& [body, arrival] : endpoint.reports()) {
    std::printf("report %s %lld\n", body.c_str(), arrival);
  }
  if (keyboard.any_key_down()) fail("a key is still down after the last key");
  std::printf("delivered %s\n", keyboard.delivered().c_str());
  std::puts("done");
  return 0;
}
