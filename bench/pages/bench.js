// Runs the tasks the runner hands out (POST /next answers the previous result with the next
// task) against either program: the shell through its page bridge, the baseline through its own
// "bench" scheme and "ipc" message handler. Times are taken over whole loops, since this engine
// clamps performance.now() to a millisecond.
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const client = params.get("client");
  const transport = params.get("transport");
  const bridge = window.__zarvBridge;
  const REFUSAL = "Command plugin:window|set_title not allowed by ACL";

  // One call of each kind, as a promise of the answer.
  let roundTrip;
  let data;
  if (bridge) {
    roundTrip = () =>
      bridge.invoke("plugin:window|set_title", { title: "bench" }).then(
        () => { throw new Error("a refused command was answered ok"); },
        (failure) => failure);
    data = (size) => bridge.invoke("plugin:bench|data", { size: size });
  } else if (transport === "protocol") {
    const post = (path, body) =>
      fetch("bench://localhost/" + path, {
        method: "POST", headers: { "Content-Type": "application/json" }, body: body,
      }).then((response) => response.json());
    roundTrip = () => post("rt", JSON.stringify({ title: "bench" }));
    data = (size) => post("data/" + size, JSON.stringify({ size: size }));
  } else {
    const pending = new Map();
    let next = 1;
    window.__benchAnswer = (id, value) => {
      const resolve = pending.get(id);
      pending.delete(id);
      resolve(value);
    };
    const post = (text) => new Promise((resolve) => {
      const id = next++;
      pending.set(id, resolve);
      window.webkit.messageHandlers.ipc.postMessage(id + " " + text);
    });
    roundTrip = () => post("rt");
    data = (size) => post("data " + size);
  }

  const checkRefusal = (answer) => {
    if (answer !== REFUSAL) throw new Error("unexpected answer " + JSON.stringify(answer));
  };
  const checkData = (records) => (answer) => {
    if (!Array.isArray(answer) || answer.length !== records) {
      throw new Error("unexpected data answer of " + (answer && answer.length) + " records");
    }
  };

  // n calls, each awaited before the next.
  const sequential = async (n, call, check) => {
    const start = performance.now();
    for (let i = 0; i < n; i++) check(await call());
    return performance.now() - start;
  };
  // n calls with `inflight` of them outstanding at any time.
  const concurrent = async (n, inflight, call, check) => {
    let started = 0;
    const worker = async () => {
      while (started < n) {
        started++;
        check(await call());
      }
    };
    const start = performance.now();
    const workers = [];
    for (let i = 0; i < Math.min(inflight, n); i++) workers.push(worker());
    await Promise.all(workers);
    return performance.now() - start;
  };

  const run = async (task) => {
    switch (task.op) {
      case "roundtrip":
        return { ms: await sequential(task.n, roundTrip, checkRefusal) };
      case "throughput":
        return { ms: await concurrent(task.n, task.inflight, roundTrip, checkRefusal) };
      case "data":
        return { ms: await sequential(task.n, () => data(task.size), checkData(task.records)) };
      default:
        throw new Error("unknown task " + task.op);
    }
  };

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
})();
