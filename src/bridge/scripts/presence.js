// Tells the page that it runs inside the shell and makes sure the bridge object exists.
(function () {
  "use strict";
  Object.defineProperty(window, "isZarvShell", { value: true });
  if (!Object.prototype.hasOwnProperty.call(window, "__zarvBridge")) {
    const bridge = {};
    Object.defineProperty(bridge, "plugins", { value: {} });
    Object.defineProperty(window, "__zarvBridge", { value: bridge });
  }
})();
