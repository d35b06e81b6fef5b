// window.ipc: the message port to the shell's "ipc" script message handler. The handler's
// postMessage is bound at document start, so replacing it later changes nothing here. Where the
// native side gives every frame its own window.ipc already, that one is kept.
(function () {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "ipc")) return;
  let post = null;
  try {
    const handler = window.webkit.messageHandlers.ipc;
    post = Function.prototype.bind.call(handler.postMessage, handler);
  } catch (_) {
    // No handler in this web view: every post fails below.
  }
  const send = function (message) {
    if (post === null) throw new Error("the ipc message port is not available");
    post(message);
  };
  Object.defineProperty(window, "ipc", {
    value: Object.freeze({
      postMessage: function postMessage(message) {
        send(message);
      },
    }),
  });
})();
