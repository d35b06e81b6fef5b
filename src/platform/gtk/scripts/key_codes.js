// Works around WebKitGTK giving keyCode 0 to the keys of a layout whose characters have no key code
// of their own (Cyrillic, Greek, Hebrew ...): browsers give such a key the code of the same key on
// the US layout, and pages make their control keys from it (a terminal's Ctrl+C is keyCode 67 with
// ctrlKey). A keydown or keyup with keyCode 0 gets that code from its physical key, `code`; its
// other fields stay as the engine set them. This runs before any page script and holds on to what
// it uses.
(function () {
  "use strict";
  const apply = Reflect.apply;
  const defineProperty = Object.defineProperty;
  const keyboardEvent = KeyboardEvent.prototype;
  const keyCodeOf = Object.getOwnPropertyDescriptor(keyboardEvent, "keyCode").get;
  const codeOf = Object.getOwnPropertyDescriptor(keyboardEvent, "code").get;
  const codes = { __proto__: null, Space: 32, Minus: 189, Equal: 187, BracketLeft: 219,
                  BracketRight: 221, Backslash: 220, IntlBackslash: 226, Semicolon: 186,
                  Quote: 222, Backquote: 192, Comma: 188, Period: 190, Slash: 191 };
  for (let c = 65; c <= 90; ++c) codes["Key" + String.fromCharCode(c)] = c;
  for (let d = 0; d <= 9; ++d) codes["Digit" + d] = 48 + d;
  const usCode = function (event) {
    if (!event.isTrusted || apply(keyCodeOf, event, []) !== 0) return;
    const value = codes[apply(codeOf, event, [])];
    if (value === undefined) return;
    const property = { __proto__: null, value, enumerable: true, configurable: true };
    defineProperty(event, "keyCode", property);
    defineProperty(event, "which", property);
  };
  addEventListener("keydown", usCode, true);
  addEventListener("keyup", usCode, true);
})();
