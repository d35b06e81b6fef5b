// The web view component's page script: printing is a request to the shell.
(function () {
  "use strict";
  const bridge = window.__zarvBridge;
  window.print = function () {
    return bridge.invoke("plugin:webview|print");
  };
})();
