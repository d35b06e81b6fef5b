// Tells the shell where the page's focused element is whenever the focus moves in the page, as a
// rectangle of the viewport: the shell shows its paste question there after a key, and the page
// runs nothing while it waits for that answer. This runs in a script world of the shell's.
(function () {
  "use strict";
  addEventListener("focusin", (event) => {
    const r = event.target.getBoundingClientRect();
    window.webkit.messageHandlers.focusedElement.postMessage([r.left, r.top, r.width, r.height]);
  }, true);
})();
