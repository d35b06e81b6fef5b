// A drag source of another program that speaks the Wayland data-device protocol itself: a window
// that starts a drag of DATA as TYPE, offering ACTIONS, when button 1 goes down in it, and serves
// DATA to whoever asks for it.
//
//   wayland-drag-source TYPE DATA ACTIONS      (ACTIONS: copy, move and ask, comma-separated)
//
// It prints "ready" once its window is shown and, when the compositor ends the drag, one JSON line
// of what the source was told: each answer of a target to the offer once, in order (the type it
// would take, or null for none), the actions chosen for the drop, the types a target asked for,
// whether the drop was performed and whether a target finished it (after a chosen "move" the
// source then deletes what it offered), and whether the drag was cancelled.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "xdg-shell-client-protocol.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSize = 200;
constexpr uint32_t kLeftButton = 0x110;  // BTN_LEFT

struct Source {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  wl_seat* seat = nullptr;
  wl_data_device_manager* manager = nullptr;
  wl_surface* surface = nullptr;
  wl_data_device* device = nullptr;
  wl_data_source* source = nullptr;
  bool configured = false;

  std::string type;
  std::string data;
  uint32_t actions = 0;

  // As JSON values.
  std::vector<std::string> answers;
  std::vector<std::string> chosen;
  std::vector<std::string> requested;
  bool dropped = false;
  bool finished = false;
  bool cancelled = false;

  bool ended() const { return finished || cancelled; }
};

constexpr std::pair<const char*, uint32_t> kActions[] = {
    {"copy", WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY},
    {"move", WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE},
    {"ask", WL_DATA_DEVICE_MANAGER_DND_ACTION_ASK}};

const char* action_name(uint32_t action) {
  for (const auto& [name, value] : kActions) {
    if (value == action) return name;
  }
  return "none";
}

// The actions of a comma-separated list of their names; 0 if a name is not one.
uint32_t parse_actions(const std::string& list) {
  uint32_t actions = 0;
  std::stringstream names(list);
  for (std::string name; std::getline(names, name, ',');) {
    uint32_t found = 0;
    for (const auto& [known, value] : kActions) {
      if (name == known) found = value;
    }
    if (!found) return 0;
    actions |= found;
  }
  return actions;
}

// A JSON string of text that needs no escapes (names of types and actions).
std::string quoted(const char* text) {
  std::string json = "\"";
  json += text;
  json += '"';
  return json;
}

// ---- the drag --------------------------------------------------------------------------------

void on_target(void* data, wl_data_source*, const char* mime_type) {
  auto& answers = static_cast<Source*>(data)->answers;
  std::string answer = mime_type ? quoted(mime_type) : "null";
  if (std::find(answers.begin(), answers.end(), answer) == answers.end()) answers.push_back(answer);
}

void on_send(void* data, wl_data_source*, const char* mime_type, int32_t fd) {
  auto* self = static_cast<Source*>(data);
  self->requested.push_back(quoted(mime_type));
  if (self->type == mime_type) {
    for (std::size_t written = 0; written < self->data.size();) {
      ssize_t n = write(fd, self->data.data() + written, self->data.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
  }
  close(fd);
}

void on_cancelled(void* data, wl_data_source*) {
  static_cast<Source*>(data)->cancelled = true;
}

void on_drop_performed(void* data, wl_data_source*) {
  static_cast<Source*>(data)->dropped = true;
}

void on_finished(void* data, wl_data_source*) {
  static_cast<Source*>(data)->finished = true;
}

void on_action(void* data, wl_data_source*, uint32_t action) {
  if (action) static_cast<Source*>(data)->chosen.push_back(quoted(action_name(action)));
}

const wl_data_source_listener source_listener = {on_target,         on_send,     on_cancelled,
                                                 on_drop_performed, on_finished, on_action};

void start_drag(Source& self, uint32_t serial) {
  self.source = wl_data_device_manager_create_data_source(self.manager);
  wl_data_source_add_listener(self.source, &source_listener, &self);
  wl_data_source_offer(self.source, self.type.c_str());
  wl_data_source_set_actions(self.source, self.actions);
  wl_data_device_start_drag(self.device, self.source, self.surface, nullptr, serial);
}

// ---- the pointer: a press of the left button in the window starts the drag --------------------

void on_pointer_enter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {}
void on_pointer_leave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void on_pointer_motion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void on_pointer_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}

void on_pointer_button(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button,
                       uint32_t state) {
  auto* self = static_cast<Source*>(data);
  if (button == kLeftButton && state == WL_POINTER_BUTTON_STATE_PRESSED && !self->source) {
    start_drag(*self, serial);
  }
}

// The seat is bound at version 1, which sends none of the later pointer events; the listener
// has more of them in newer protocol headers, all left empty.
const wl_pointer_listener pointer_listener = [] {
  wl_pointer_listener listener{};
  listener.enter = on_pointer_enter;
  listener.leave = on_pointer_leave;
  listener.motion = on_pointer_motion;
  listener.button = on_pointer_button;
  listener.axis = on_pointer_axis;
  return listener;
}();

// ---- offers to this client (the selection, its own drag over its window): none is read -------

void on_data_offer(void*, wl_data_device*, wl_data_offer*) {}
// The offer of its own drag over its window is left alone: destroying it would cancel the drag,
// and the compositor takes it back when the drag leaves.
void on_device_enter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t,
                     wl_data_offer*) {}
void on_device_leave(void*, wl_data_device*) {}
void on_device_motion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void on_device_drop(void*, wl_data_device*) {}
void on_selection(void*, wl_data_device*, wl_data_offer* offer) {
  if (offer) wl_data_offer_destroy(offer);
}

const wl_data_device_listener device_listener = {on_data_offer,    on_device_enter, on_device_leave,
                                                 on_device_motion, on_device_drop,  on_selection};

// ---- the window --------------------------------------------------------------------------------

void on_ping(void*, xdg_wm_base* wm_base, uint32_t serial) {
  xdg_wm_base_pong(wm_base, serial);
}
const xdg_wm_base_listener wm_base_listener = {on_ping};

// Each configure is acknowledged with a commit; the window keeps its buffer and size.
void on_surface_configure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* self = static_cast<Source*>(data);
  xdg_surface_ack_configure(surface, serial);
  if (self->configured) wl_surface_commit(self->surface);
  self->configured = true;
}
const xdg_surface_listener surface_listener = {on_surface_configure};

void on_toplevel_configure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void on_toplevel_close(void*, xdg_toplevel*) {}
// xdg_wm_base is bound at version 1, which sends none of the later toplevel events.
const xdg_toplevel_listener toplevel_listener = {on_toplevel_configure, on_toplevel_close, nullptr,
                                                 nullptr};

// A light grey buffer of the window's size.
wl_buffer* make_buffer(wl_shm* shm) {
  const int stride = kSize * 4, size = stride * kSize;
  int fd = memfd_create("wayland-drag-source", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return nullptr;
  std::vector<uint32_t> row(kSize, 0xffd0d0d0);
  for (int y = 0; y < kSize; ++y) {
    std::memcpy(static_cast<char*>(pixels) + y * stride, row.data(), stride);
  }
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, kSize, kSize, stride, WL_SHM_FORMAT_ARGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* self = static_cast<Source*>(data);
  auto bind = [&](const wl_interface* kind, uint32_t version) {
    return wl_registry_bind(registry, name, kind, version);
  };
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    self->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    self->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    self->wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat) {
    self->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
  } else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0) {
    self->manager =
        static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 3));
  }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {on_global, on_global_remove};

// Handles events until `done` holds or `seconds` have passed.
template <typename Done>
bool run_for(Source& self, double seconds, Done done) {
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  pollfd fd{wl_display_get_fd(self.display), POLLIN, 0};
  while (!done()) {
    while (wl_display_prepare_read(self.display) != 0) {
      if (wl_display_dispatch_pending(self.display) < 0) return false;
    }
    wl_display_flush(self.display);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      wl_display_cancel_read(self.display);
      return done();
    }
    if (poll(&fd, 1, static_cast<int>(left.count())) > 0) {
      if (wl_display_read_events(self.display) < 0) return false;
    } else {
      wl_display_cancel_read(self.display);
    }
    if (wl_display_dispatch_pending(self.display) < 0) return false;
  }
  return true;
}

std::string json_list(const std::vector<std::string>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + values[i];
  return text + "]";
}

const char* json_bool(bool value) {
  return value ? "true" : "false";
}

}  // namespace

int main(int argc, char** argv) {
  Source self;
  if (argc != 4 || !(self.actions = parse_actions(argv[3]))) {
    std::fputs("usage: wayland-drag-source TYPE DATA copy,move,ask\n", stderr);
    return 2;
  }
  self.type = argv[1];
  self.data = argv[2];
  self.display = wl_display_connect(nullptr);
  if (!self.display) {
    std::fputs("wayland-drag-source: cannot connect to the compositor\n", stderr);
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(self.display);
  wl_registry_add_listener(registry, &registry_listener, &self);
  wl_display_roundtrip(self.display);
  if (!self.compositor || !self.shm || !self.wm_base || !self.seat || !self.manager) {
    std::fputs("wayland-drag-source: the compositor lacks an interface this needs\n", stderr);
    return 1;
  }
  xdg_wm_base_add_listener(self.wm_base, &wm_base_listener, &self);
  wl_pointer_add_listener(wl_seat_get_pointer(self.seat), &pointer_listener, &self);
  self.device = wl_data_device_manager_get_data_device(self.manager, self.seat);
  wl_data_device_add_listener(self.device, &device_listener, &self);

  self.surface = wl_compositor_create_surface(self.compositor);
  xdg_surface* window = xdg_wm_base_get_xdg_surface(self.wm_base, self.surface);
  xdg_surface_add_listener(window, &surface_listener, &self);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(window);
  xdg_toplevel_add_listener(toplevel, &toplevel_listener, &self);
  xdg_toplevel_set_title(toplevel, "zarv wayland drag source");
  wl_surface_commit(self.surface);
  if (!run_for(self, 10, [&] { return self.configured; })) return 1;
  wl_buffer* buffer = make_buffer(self.shm);
  if (!buffer) return 1;
  wl_surface_attach(self.surface, buffer, 0, 0);
  wl_surface_damage(self.surface, 0, 0, kSize, kSize);
  wl_surface_commit(self.surface);
  wl_display_roundtrip(self.display);
  std::puts("ready");
  std::fflush(stdout);

  run_for(self, 60, [&] { return self.ended(); });
  // What a target asks for right after the drag ends still counts.
  run_for(self, 0.5, [] { return false; });
  std::printf(
      "{\"answers\": %s, \"chosen\": %s, \"requested\": %s, \"dropped\": %s, "
      "\"finished\": %s, \"cancelled\": %s}\n",
      json_list(self.answers).c_str(), json_list(self.chosen).c_str(),
      json_list(self.requested).c_str(), json_bool(self.dropped), json_bool(self.finished),
      json_bool(self.cancelled));
  wl_display_disconnect(self.display);
  return 0;
}
