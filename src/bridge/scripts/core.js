// The callback registry, invoke and convertFileSrc. The built-ins used here are taken at document
// start, so a page that replaces them later does not break the bridge.
(function () {
  "use strict";
  const bridge = window.__zarvBridge;
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const NativeMap = Map;
  const NativePromise = Promise;
  const NativeUint32Array = Uint32Array;
  const mapGet = uncurry(Map.prototype.get);
  const mapSet = uncurry(Map.prototype.set);
  const mapDelete = uncurry(Map.prototype.delete);
  const mapHas = uncurry(Map.prototype.has);
  const arrayPush = uncurry(Array.prototype.push);
  const hasOwn = uncurry(Object.prototype.hasOwnProperty);
  const getRandomValues = Function.prototype.bind.call(crypto.getRandomValues, crypto);
  const encode = encodeURIComponent;
  const startInterval = Function.prototype.bind.call(setInterval, window);
  const stopInterval = Function.prototype.bind.call(clearInterval, window);
  const define = function (name, value) {
    Object.defineProperty(bridge, name, { value: value });
  };

  const callbacks = new NativeMap();

  // An id still in use is drawn again: two requests sharing one would each get the other's answer
  // or none. One buffer serves every id, and an invoke draws both of its ids at once: a typed array
  // or a call of the random source per id was a measurable cost.
  const idBuffer = new NativeUint32Array(2);
  // Two ids, not in use and not equal, in idBuffer[0] and idBuffer[1].
  const newIdPair = function () {
    do {
      getRandomValues(idBuffer);
    } while (
      idBuffer[0] === idBuffer[1] ||
      mapHas(callbacks, idBuffer[0]) ||
      mapHas(callbacks, idBuffer[1])
    );
  };
  const newCallbackId = function () {
    newIdPair();
    return idBuffer[0];
  };

  const transformCallback = function (callback, once) {
    const id = newCallbackId();
    mapSet(callbacks, id, function (data) {
      if (once) mapDelete(callbacks, id);
      if (callback) return callback(data);
      return undefined;
    });
    return id;
  };

  const unregisterCallback = function (id) {
    mapDelete(callbacks, id);
  };

  const runCallback = function (id, data) {
    const callback = mapGet(callbacks, id);
    if (callback) return callback(data);
    console.warn(
      "[ZARV Terminal] No callback with id " + id + ". The page may have been reloaded while " +
        "the native side was still completing an asynchronous operation.",
    );
    return undefined;
  };

  // Invokes made before ipc exists wait here; a poll sends them once it appears.
  let queue = [];
  let polling = false;

  const sendQueued = function () {
    const waiting = queue;
    queue = [];
    for (let i = 0; i < waiting.length; i++) waiting[i]();
  };

  const post = function (message, callback, error, reject) {
    try {
      bridge.ipc(message);
    } catch (failure) {
      // The message never left the page: nothing will answer it.
      mapDelete(callbacks, callback);
      mapDelete(callbacks, error);
      reject(failure);
    }
  };

  // Each invoke registers its two callbacks directly, as transformCallback(..., true) would: the
  // one that runs removes both.
  const invoke = function (cmd, payload = {}, options) {
    return new NativePromise(function (resolve, reject) {
      newIdPair();
      const callback = idBuffer[0];
      const error = idBuffer[1];
      mapSet(callbacks, callback, function (result) {
        mapDelete(callbacks, callback);
        mapDelete(callbacks, error);
        resolve(result);
      });
      mapSet(callbacks, error, function (failure) {
        mapDelete(callbacks, error);
        mapDelete(callbacks, callback);
        reject(failure);
      });
      const message = { cmd, callback, error, payload, options };
      if (hasOwn(bridge, "ipc")) {
        post(message, callback, error, reject);
        return;
      }
      arrayPush(queue, function () {
        post(message, callback, error, reject);
      });
      if (!polling) {
        polling = true;
        const timer = startInterval(function () {
          if (!hasOwn(bridge, "ipc")) return;
          stopInterval(timer);
          sendQueued();
        }, 50);
      }
    });
  };

  const convertFileSrc = function (filePath, protocol = "asset") {
    return protocol + "://localhost/" + encode(filePath);
  };

  define("convertFileSrc", convertFileSrc);
  define("transformCallback", transformCallback);
  define("unregisterCallback", unregisterCallback);
  define("runCallback", runCallback);
  define("callbacks", callbacks);
  define("invoke", invoke);
})();
