// Page zoom by keyboard (Ctrl, or Command on macOS, with +, - and 0) and by the wheel with Ctrl
// held, in steps of 0.2 between 0.2 and 10. The zoom changes only when the shell accepts it.
(function () {
  "use strict";
  const bridge = window.__zarvBridge;
  const osName = "{{os_name}}";
  const modifier = osName === "macos" ? "metaKey" : "ctrlKey";
  const step = 0.2;
  const min = 0.2;
  const max = 10;
  let zoom = 1;

  const zoomTo = function (level) {
    // Whole tenths keep repeated steps from drifting.
    const next = Math.min(max, Math.max(min, Math.round(level * 10) / 10));
    if (next === zoom) return;
    bridge.invoke("plugin:webview|set_webview_zoom", { value: next }).then(function () {
      zoom = next;
    });
  };

  window.addEventListener("keydown", function (event) {
    if (!event[modifier] || event.altKey) return;
    if (event.key === "=" || event.key === "+") zoomTo(zoom + step);
    else if (event.key === "-" || event.key === "_") zoomTo(zoom - step);
    else if (event.key === "0") zoomTo(1);
    else return;
    event.preventDefault();
  });

  window.addEventListener(
    "wheel",
    function (event) {
      if (!event.ctrlKey || event.deltaY === 0) return;
      event.preventDefault();
      zoomTo(event.deltaY < 0 ? zoom + step : zoom - step);
    },
    { passive: false },
  );
})();
