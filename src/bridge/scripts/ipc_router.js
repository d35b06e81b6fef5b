// ipc: where invoke messages go. With the brownfield pattern they go straight to postMessage.
(function () {
  "use strict";
  const postMessage = window.__zarvBridge.postMessage;
  Object.defineProperty(window.__zarvBridge, "ipc", {
    value: Object.freeze(function ipc(message) {
      return postMessage(message);
    }),
  });
})();
