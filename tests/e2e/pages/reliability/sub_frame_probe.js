// Runs in a frame of sub_frames.html, which names the frame: tells the top page whether this
// frame's window has an `ipc` of its own. With ?nest=1 it also opens a same-origin frame of its own.
(() => {
  const own = Object.prototype.hasOwnProperty.call(window, "ipc") ? typeof window.ipc : "none";
  top.postMessage({name: window.name, ipc: own}, "*");
  if (new URLSearchParams(location.search).get("nest") === "1") {
    const inner = document.createElement("iframe");
    inner.name = "nestedInner";
    inner.src = location.pathname;
    document.documentElement.appendChild(inner);
  }
})();
