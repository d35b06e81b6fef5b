// A drag source of another program that speaks the XDND protocol itself and drops whatever the
// target answers, as some toolkits do: it enters WINDOW, moves over the screen point X,Y for a
// second, drops there, and waits for the target to finish.
//
//   xdnd-dropper WINDOW X Y TYPE DATA ACTION      (ACTION: copy, move or link)
//
// It serves the dropped DATA as TYPE to whoever asks and prints one JSON line: the last status
// the target sent, how it finished the drop (null if it never did), and every format the target
// asked for ("DELETE" is its request that the source delete what it offered, after a move).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kVersion = 5;

struct Dropper {
  Display* display = nullptr;
  Window self = 0;
  Window target = 0;
  std::string type;
  std::string data;

  bool status_accepted = false;
  std::string status_action = "none";
  bool finished = false;
  bool finished_accepted = false;
  std::string finished_action = "none";
  std::vector<std::string> requested;

  Atom atom(const char* name) const { return XInternAtom(display, name, False); }

  std::string name_of(Atom atom) const {
    if (atom == None) return "none";
    char* name = XGetAtomName(display, atom);
    std::string result = name ? name : "";
    if (name) XFree(name);
    return result;
  }

  void send(const char* message, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = atom(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(self);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
  }

  void answer(const XSelectionRequestEvent& request) {
    requested.push_back(name_of(request.target));
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    if (request.target == atom(type.c_str())) {
      XChangeProperty(display, request.requestor, request.property, request.target, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
  }

  void handle(const XEvent& event) {
    if (event.type == SelectionRequest) {
      answer(event.xselectionrequest);
    } else if (event.type == ClientMessage) {
      const auto& message = event.xclient;
      if (message.message_type == atom("XdndStatus")) {
        status_accepted = (message.data.l[1] & 1) != 0;
        status_action = name_of(static_cast<Atom>(message.data.l[4]));
      } else if (message.message_type == atom("XdndFinished")) {
        finished = true;
        finished_accepted = (message.data.l[1] & 1) != 0;
        finished_action = name_of(static_cast<Atom>(message.data.l[2]));
      }
    }
  }

  // Handles events until `done` holds or `seconds` have passed.
  template <typename Done>
  void run_for(double seconds, Done done) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    while (!done()) {
      while (XPending(display) && !done()) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || done()) return;
      poll(&fd, 1, static_cast<int>(left.count()));
    }
  }

  void print() const {
    std::printf("{\"status\": {\"accepted\": %s, \"action\": \"%s\"}, \"finished\": ",
                status_accepted ? "true" : "false", status_action.c_str());
    if (finished) {
      std::printf("{\"accepted\": %s, \"action\": \"%s\"}", finished_accepted ? "true" : "false",
                  finished_action.c_str());
    } else {
      std::printf("null");
    }
    std::printf(", \"requested\": [");
    for (std::size_t i = 0; i < requested.size(); ++i) {
      std::printf("%s\"%s\"", i ? ", " : "", requested[i].c_str());
    }
    std::printf("]}\n");
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fputs("usage: xdnd-dropper WINDOW X Y TYPE DATA copy|move|link\n", stderr);
    return 2;
  }
  Dropper dropper;
  dropper.display = XOpenDisplay(nullptr);
  if (!dropper.display) {
    std::fputs("xdnd-dropper: cannot open the display\n", stderr);
    return 1;
  }
  dropper.target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  long x = std::strtol(argv[2], nullptr, 10), y = std::strtol(argv[3], nullptr, 10);
  dropper.type = argv[4];
  dropper.data = argv[5];
  const std::string offered = argv[6];
  const char* action_name = offered == "copy"   ? "XdndActionCopy"
                            : offered == "move" ? "XdndActionMove"
                            : offered == "link" ? "XdndActionLink"
                                                : nullptr;
  if (!action_name) {
    std::fprintf(stderr, "xdnd-dropper: unknown action %s\n", argv[6]);
    return 2;
  }
  Atom action = dropper.atom(action_name);

  Display* display = dropper.display;
  dropper.self = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, dropper.atom("XdndSelection"), dropper.self, CurrentTime);
  XChangeProperty(display, dropper.self, dropper.atom("XdndActionList"), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&action), 1);

  dropper.send("XdndEnter", kVersion << 24, static_cast<long>(dropper.atom(argv[4])), 0, 0);
  for (int i = 0; i < 10; ++i) {
    dropper.send("XdndPosition", 0, (x << 16) | (y & 0xffff), CurrentTime,
                 static_cast<long>(action));
    dropper.run_for(0.1, [] { return false; });
  }
  dropper.send("XdndDrop", 0, CurrentTime, 0, 0);
  dropper.run_for(10, [&] { return dropper.finished; });
  // What a target asks for right after finishing (such as DELETE) still counts.
  dropper.run_for(0.5, [] { return false; });
  dropper.print();
  XCloseDisplay(display);
  return 0;
}
