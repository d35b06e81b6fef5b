// Runs in a frame of frames.html (which names the frame): tries the "ipc" scheme and the message
// port with no key, a guessed key, the key the top page hands over, and the key again after
// making the frame's window look like the top page's origin. Each scheme answer goes to the top
// page; port answers would reach it directly, but a sub-frame has no port: the frame says so.
(() => {
  const name = window.name;
  const GUESS = "0123456789abcdefghij";

  async function scheme(key) {
    const headers = {"Content-Type": "application/json", "Zarv-Callback": "1", "Zarv-Error": "2"};
    if (key !== null) headers["Zarv-Invoke-Key"] = key;
    const request = (async () => {
      try {
        const response = await fetch("ipc://localhost/greet", {method: "POST", headers,
                                                               body: "{}"});
        return {status: response.status, body: await response.text()};
      } catch (e) {
        return {failed: String(e)};
      }
    })();
    const silence = new Promise((resolve) => setTimeout(() => resolve("no answer"), 1000));
    return Promise.race([request, silence]);
  }

  const hasPort = "ipc" in window;
  function port(key, [callback, error]) {
    if (!hasPort) return;
    const message = {cmd: "greet", callback, error, payload: {}};
    if (key !== null) message.invokeKey = key;
    window.ipc.postMessage(JSON.stringify(message));
  }

  addEventListener("message", async (event) => {
    const {key, ids, origin} = event.data;
    const steps = {none: null, guessed: GUESS, key};
    for (const step of Object.keys(steps)) {
      port(steps[step], ids[step]);
      parent.postMessage({name, step, answer: await scheme(steps[step])}, "*");
    }
    // Everything a frame's own script can say about where it is now says the top page's origin.
    for (const target of [window, Object.getPrototypeOf(window)]) {
      try {
        Object.defineProperty(target, "origin", {value: origin, configurable: true});
      } catch (_) {}
    }
    try {
      window.self = {origin};
    } catch (_) {}
    port(key, ids.disguised);
    parent.postMessage({name, step: "disguised", answer: await scheme(key)}, "*");
    parent.postMessage({name}, "*");
  });
  parent.postMessage({name, ready: true, hasPort}, "*");
})();
