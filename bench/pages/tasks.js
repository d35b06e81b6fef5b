// The runner's side of a page: from the load on, asks the runner for its next task (POST /next,
// which carries the previous result), runs it and sends back what it gave or how it failed, until
// the task "stop".
"use strict";
window.runTasks = function (client, run) {
  const loop = async () => {
    let result = { ready: true };
    for (;;) {
      const response = await fetch("/next?client=" + client, {
        method: "POST", body: JSON.stringify(result),
      });
      const task = await response.json();
      if (task.op === "stop") return;
      try {
        result = await run(task);
      } catch (failure) {
        result = { failure: String(failure && failure.stack || failure) };
      }
    }
  };
  addEventListener("load", loop);
};
