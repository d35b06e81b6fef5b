// The path component's page script: the separators of paths on this system.
(function () {
  "use strict";
  Object.defineProperty(window.__zarvBridge.plugins, "path", {
    value: Object.freeze({ sep: "{{sep}}", delimiter: "{{delimiter}}" }),
  });
})();
