// The key-latency page. Armed by the runner with the key sender's port, it takes every keydown
// first (capture phase on the window), stamps it, changes the DOM for it and stamps the frame
// that follows (requestAnimationFrame after the change). Stamps come from the benchmarks' clock
// extension (`__benchClock`, CLOCK_MONOTONIC) where the program loads it; every program also
// reports both moments to the sender's endpoint, which stamps their arrival, so that a program
// without the extension (MiniBrowser) is measured too.
"use strict";
(function () {
  const client = new URLSearchParams(location.search).get("client");
  const line = document.getElementById("line");
  const clock = typeof window.__benchClock === "function" ? window.__benchClock : () => -1;
  let state = null;

  const report = (body) => {
    fetch("http://127.0.0.1:" + state.port + "/", { method: "POST", mode: "no-cors", body: body });
  };

  addEventListener("keydown", (event) => {
    const down = clock();
    if (!state) return;
    const index = state.keys.length;
    state.keys.push(event.key + (event.repeat ? " repeat" : ""));
    state.down.push(down);
    line.textContent = event.key + " " + index;
    requestAnimationFrame(() => {
      state.frame[index] = clock();
      report("f" + index);
    });
    report("k" + index);
  }, true);

  const run = (task) => {
    switch (task.op) {
      case "arm":
        state = { port: task.port, keys: [], down: [], frame: [] };
        line.textContent = "armed";
        return { clock: clock() > 0 };
      case "collect": {
        const result = { keys: state.keys, down: state.down, frame: state.frame };
        state = null;
        return result;
      }
      default:
        throw new Error("unknown task " + task.op);
    }
  };

  runTasks(client, run);
})();
