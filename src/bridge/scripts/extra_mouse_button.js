// A press or release of the back or forward mouse button, dispatched at the element under the
// pointer as a MouseEvent. For a release, the native side writes in the step back or forward in
// the page's history that follows when the default was not prevented.
(function () {
  "use strict";
  const x = "{{x}}", y = "{{y}}";
  const event = new MouseEvent("{{type}}", {
    bubbles: true, cancelable: true, composed: true,
    button: "{{button}}", buttons: "{{buttons}}", detail: "{{detail}}",
    clientX: x, clientY: y, screenX: window.screenX + x, screenY: window.screenY + y,
    ctrlKey: "{{ctrl}}", metaKey: "{{meta}}", shiftKey: "{{shift}}", altKey: "{{alt}}",
  });
  // These follow from clientX and clientY in a MouseEvent; they are set to the same position.
  for (const name of ["x", "y", "layerX", "layerY", "pageX", "pageY"]) {
    Object.defineProperty(event, name, { value: name.endsWith("X") || name === "x" ? x : y });
  }
  const target = document.elementFromPoint(x, y) || document.documentElement;
  const proceed = target.dispatchEvent(event);
  "{{raw:after_dispatch}}";
})();
