// The labels of the window and the web view this page is shown in.
(function () {
  "use strict";
  Object.defineProperty(window.__zarvBridge, "metadata", {
    value: Object.freeze({
      currentWindow: Object.freeze({ label: "{{window_label}}" }),
      currentWebview: Object.freeze({ label: "{{webview_label}}" }),
    }),
  });
})();
