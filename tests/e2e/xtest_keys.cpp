// Presses keys by their place on the keyboard rather than by the characters a layout gives them,
// as a person's fingers do: each COMBINATION is key codes of the kernel's input layer joined by
// "+" (29+46 is Ctrl and the key of C), pressed in order through XTest and released in the reverse
// order. --group N first locks the keyboard's layout group N (0 is the first layout).
//
//   xtest-keys [--group N] COMBINATION...
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// X's key codes are the input layer's with 8 added.
constexpr unsigned kOffset = 8;

std::vector<unsigned> codes_of(const std::string& combination) {
  std::vector<unsigned> codes;
  std::istringstream parts(combination);
  for (std::string part; std::getline(parts, part, '+');) {
    codes.push_back(static_cast<unsigned>(std::stoul(part)) + kOffset);
  }
  return codes;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("xtest-keys: no display\n", stderr);
    return 1;
  }
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--group") == 0) {
    XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(std::atoi(argv[2])));
    XSync(display, False);
    first = 3;
  }
  for (int i = first; i < argc; ++i) {
    const std::vector<unsigned> codes = codes_of(argv[i]);
    for (unsigned code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    for (std::size_t i = codes.size(); i-- > 0;) {
      XTestFakeKeyEvent(display, codes[i], False, CurrentTime);
    }
    XSync(display, False);
  }
  XCloseDisplay(display);
  return 0;
}
