// Works around WebKitGTK naming the key of Shift+Tab "Unidentified": X11 sends that key as
// ISO_Left_Tab, and the engine gives the name "Tab" only to Tab itself. Such a keydown or keyup
// reaches the page as "Tab", its other fields as the engine set them. This runs before any page
// script and holds on to what it uses, so that nothing the page defines later runs from here.
(function () {
  "use strict";
  const apply = Reflect.apply;
  const defineProperty = Object.defineProperty;
  const keyboardEvent = KeyboardEvent.prototype;
  const keyOf = Object.getOwnPropertyDescriptor(keyboardEvent, "key").get;
  const codeOf = Object.getOwnPropertyDescriptor(keyboardEvent, "code").get;
  const tab = { __proto__: null, value: "Tab", enumerable: true, configurable: true };
  const name = function (event) {
    if (event.isTrusted && apply(codeOf, event, []) === "Tab" &&
        apply(keyOf, event, []) === "Unidentified") {
      defineProperty(event, "key", tab);
    }
  };
  addEventListener("keydown", name, true);
  addEventListener("keyup", name, true);
})();
