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
  // The baseline run as the engine's floor for the shell's request form (--shell-form).
  const shellForm = params.get("form") === "shell";
  const KEY = "Q!b7x.0z#Aa9&Lm4v^Ws";
  const idBuffer = new Uint32Array(1);
  const nextId = () => crypto.getRandomValues(idBuffer)[0];

  // One call of each kind, as a promise of the answer.
  let roundTrip;
  let data;
  if (bridge) {
    // The refusal is the answer: the loops below take a rejection's value as it is.
    roundTrip = () => bridge.invoke("plugin:window|set_title", { title: "bench" });
    data = (size) => bridge.invoke("plugin:bench|data", { size: size });
  } else if (transport === "protocol") {
    // In the shell's form, a request carries the shell's headers and its answer's headers are read.
    const headers = shellForm
      ? () => ({
          "Content-Type": "application/json",
          "Zarv-Callback": String(nextId()),
          "Zarv-Error": String(nextId()),
          "Zarv-Invoke-Key": KEY,
        })
      : () => ({ "Content-Type": "application/json" });
    // A refusal is an error answer, which rejects, as the shell's does.
    const read = shellForm
      ? (response) => {
          const refused = response.headers.get("Zarv-Response") !== "ok";
          response.headers.get("Content-Type");
          const answer = response.json();
          return refused ? answer.then((failure) => Promise.reject(failure)) : answer;
        }
      : (response) => response.json();
    const post = (path, body) =>
      fetch("bench://localhost/" + path, { method: "POST", headers: headers(), body: body })
        .then(read);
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
    // In the shell's form, the shell's invoke message goes through the shell's window.ipc, and the
    // answer comes to the registry the shell's extension calls: to the invoke's callback id, or to
    // its error id for a refusal, which rejects, as the shell's does.
    const settle = (id, value) => {
      const entry = pending.get(id);
      pending.delete(entry.callback);
      pending.delete(entry.error);
      if (id === entry.callback) entry.resolve(value);
      else entry.reject(value);
    };
    if (shellForm) window.__zarvBridge = { runCallback: settle };
    const postShellForm = (cmd, payload) => new Promise((resolve, reject) => {
      const entry = { callback: next++, error: next++, resolve: resolve, reject: reject };
      pending.set(entry.callback, entry);
      pending.set(entry.error, entry);
      window.ipc.postMessage(JSON.stringify({
        cmd: cmd, callback: entry.callback, error: entry.error,
        options: { customProtocolIpcBlocked: true }, payload: payload, invokeKey: KEY,
      }));
    });
    roundTrip = shellForm
      ? () => postShellForm("plugin:window|set_title", { title: "bench" })
      : () => post("rt");
    data = shellForm
      ? (size) => postShellForm("plugin:bench|data", { size: size })
      : (size) => post("data " + size);
  }

  // The shell refuses the command (its promise rejects with the message), and so does the floor
  // in the shell's form; the baseline answers the same text.
  const refuses = Boolean(bridge) || shellForm;
  const checkRefusal = (answer, refused) => {
    if (refused !== refuses) {
      throw new Error(refused ? "the command was refused" : "a refused command was answered ok");
    }
    if (answer !== REFUSAL) throw new Error("unexpected answer " + JSON.stringify(answer));
  };
  const checkData = (records) => (answer, refused) => {
    if (refused) throw new Error("the data command was refused: " + answer);
    if (!Array.isArray(answer) || answer.length !== records) {
      throw new Error("unexpected data answer of " + (answer && answer.length) + " records");
    }
  };

  // n calls with `inflight` of them outstanding at any time.
  const concurrent = async (n, inflight, call, check) => {
    let started = 0;
    const worker = async () => {
      while (started < n) {
        started++;
        // A rejection is awaited in place, so that a refusal costs no promise more than an answer.
        let answer;
        let refused = false;
        try {
          answer = await call();
        } catch (failure) {
          answer = failure;
          refused = true;
        }
        check(answer, refused);
      }
    };
    const start = performance.now();
    const workers = [];
    for (let i = 0; i < Math.min(inflight, n); i++) workers.push(worker());
    await Promise.all(workers);
    return performance.now() - start;
  };
  // n calls, each awaited before the next.
  const sequential = (n, call, check) => concurrent(n, 1, call, check);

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

  runTasks(client, run);
})();
