// The bridge pattern of this page, deep-frozen.
(function () {
  "use strict";
  const freeze = function (value) {
    if (typeof value === "object" && value !== null) {
      for (const key of Object.keys(value)) freeze(value[key]);
      Object.freeze(value);
    }
    return value;
  };
  Object.defineProperty(window.__zarvBridge, "pattern", { value: freeze("{{pattern}}") });
})();
