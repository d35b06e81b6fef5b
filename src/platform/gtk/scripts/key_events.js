// Gives pages the engine's keydowns and keyups as browsers give them, where WebKitGTK differs:
// - Shift+Tab is named "Tab": X11 sends that key as ISO_Left_Tab, and the engine gives the name
//   "Tab" only to Tab itself ("Unidentified" otherwise).
// - The keys of a layout whose characters have no key code of their own (Cyrillic, Greek ...) get
//   the code of the key in their place on the US layout, from the event's physical key, `code`,
//   where the engine gives 0: pages make their control keys from it (a terminal's Ctrl+C is
//   keyCode 67 with ctrlKey).
// The event's other fields stay as the engine set them. This runs before any page script and holds
// on to what it uses, so that nothing the page defines later runs from here.
(function () {
  "use strict";
  const apply = Reflect.apply;
  const defineProperty = Object.defineProperty;
  const keyboardEvent = KeyboardEvent.prototype;
  const keyOf = Object.getOwnPropertyDescriptor(keyboardEvent, "key").get;
  const codeOf = Object.getOwnPropertyDescriptor(keyboardEvent, "code").get;
  const keyCodeOf = Object.getOwnPropertyDescriptor(keyboardEvent, "keyCode").get;
  const usCodes = { __proto__: null, Space: 32, Minus: 189, Equal: 187, BracketLeft: 219,
                    BracketRight: 221, Backslash: 220, IntlBackslash: 226, Semicolon: 186,
                    Quote: 222, Backquote: 192, Comma: 188, Period: 190, Slash: 191 };
  for (let c = 65; c <= 90; ++c) usCodes["Key" + String.fromCharCode(c)] = c;
  for (let d = 0; d <= 9; ++d) usCodes["Digit" + d] = 48 + d;
  const own = (value) => ({ __proto__: null, value, enumerable: true, configurable: true });
  const mend = function (event) {
    if (!event.isTrusted) return;
    const code = apply(codeOf, event, []);
    if (code === "Tab" && apply(keyOf, event, []) === "Unidentified") {
      defineProperty(event, "key", own("Tab"));
    }
    const usCode = usCodes[code];
    if (usCode !== undefined && apply(keyCodeOf, event, []) === 0) {
      defineProperty(event, "keyCode", own(usCode));
      defineProperty(event, "which", own(usCode));
    }
  };
  addEventListener("keydown", mend, true);
  addEventListener("keyup", mend, true);
})();
