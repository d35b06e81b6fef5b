// Builds invoke requests by hand, as the page bridge would, and reports what comes back.
const KEY = window.__zarvTestInvokeKey;

async function scheme(cmd, {method = "POST", headers = {}, body, key = KEY} = {}) {
  const all = Object.assign({"Zarv-Callback": "1", "Zarv-Error": "2"}, headers);
  if (key !== null) all["Zarv-Invoke-Key"] = key;
  try {
    const response = await fetch("ipc://localhost/" + encodeURIComponent(cmd),
                                 {method, headers: all, body});
    return {status: response.status, result: response.headers.get("Zarv-Response"),
            type: response.headers.get("Content-Type"), body: await response.text()};
  } catch (e) {
    return {failed: String(e)};
  }
}

function withTimeout(promise, ms) {
  return Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve("no answer"), ms))]);
}

// Answers over the message port come back as window.__zarvBridge.runCallback(id, data).
const pending = new Map();
if (!window.__zarvBridge) window.__zarvBridge = {};
const bridge = window.__zarvBridge;
function callbackPair() {
  if (typeof bridge.transformCallback === "function") {
    let settle;
    const answer = new Promise((resolve) => { settle = resolve; });
    return {answer,
            ids: [bridge.transformCallback((d) => settle({ok: d}), true),
                  bridge.transformCallback((d) => settle({error: d}), true)]};
  }
  if (!bridge.runCallback) {
    bridge.runCallback = (id, data) => { const f = pending.get(id); if (f) f(id, data); };
  }
  const ids = [Math.floor(Math.random() * 2 ** 31), Math.floor(Math.random() * 2 ** 31)];
  const answer = new Promise((resolve) => {
    pending.set(ids[0], (id, data) => resolve({ok: data}));
    pending.set(ids[1], (id, data) => resolve({error: data}));
  });
  return {answer, ids};
}

function port(cmd, {payload = {}, options, key = KEY, post = (m) => window.ipc.postMessage(m),
                    ids} = {}) {
  const pair = ids ? {answer: null, ids} : callbackPair();
  const message = {cmd, callback: pair.ids[0], error: pair.ids[1], payload, invokeKey: key};
  if (options) message.options = options;
  post(JSON.stringify(message));
  return pair.answer && withTimeout(pair.answer, 1500);
}
