// postMessage: sends an invoke message to the shell, over the "ipc" scheme while that works and
// over the message port after it has failed once in this document.
//
// The invoke key lives only in this closure. Every built-in used while the key is in play is taken
// at document start, and the key is only ever put into objects without a prototype, so page code
// that replaces fetch, Headers, JSON or Object.prototype members later never sees it.
(function () {
  "use strict";
  const invokeKey = "{{invoke_key}}";
  const bridge = window.__zarvBridge;
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const getter = function (proto, name) {
    return uncurry(Object.getOwnPropertyDescriptor(proto, name).get);
  };
  const nativeFetch = Function.prototype.bind.call(fetch, window);
  const NativeHeaders = Headers;
  const headersGet = uncurry(Headers.prototype.get);
  const headersForEach = uncurry(Headers.prototype.forEach);
  const responseHeaders = getter(Response.prototype, "headers");
  const responseJson = uncurry(Response.prototype.json);
  const responseText = uncurry(Response.prototype.text);
  const responseArrayBuffer = uncurry(Response.prototype.arrayBuffer);
  const promiseThen = uncurry(Promise.prototype.then);
  const indexOf = uncurry(String.prototype.indexOf);
  const slice = uncurry(String.prototype.slice);
  const portPost = window.ipc.postMessage;
  const stringify = JSON.stringify;
  const isArray = Array.isArray;
  const NativeUint8Array = Uint8Array;

  const payloadProcessor = "{{raw:payload_processor}}";
  const processPayload = payloadProcessor.processPayload;
  const toJsonText = payloadProcessor.toJsonText;

  // Set for the rest of this document once the "ipc" scheme has failed.
  let customProtocolIpcBlocked = false;

  // The request headers as a prototype-less record: options.headers, then the four set here.
  const requestHeaders = function (options, contentType, callback, error) {
    const given = options === undefined || options === null ? undefined : options.headers;
    const callbackText = "" + callback;
    const errorText = "" + error;
    const record = { __proto__: null };
    // Most invokes carry no headers of their own and need no Headers object to read them.
    if (given !== undefined && given !== null) {
      headersForEach(new NativeHeaders(given), function (value, name) {
        record[name] = value;
      });
    }
    record["content-type"] = contentType;
    record["zarv-callback"] = callbackText;
    record["zarv-error"] = errorText;
    record["zarv-invoke-key"] = invokeKey;
    return record;
  };

  // A fetch body cannot carry an Array as it is (it would be sent as its toString text): an array
  // of byte values goes as those bytes, any other array as JSON.
  const requestBody = function (processed) {
    const data = processed.data;
    if (!isArray(data)) return processed;
    const length = data.length;
    const bytes = new NativeUint8Array(length);
    for (let i = 0; i < length; i++) {
      const item = data[i];
      if (typeof item !== "number" || item < 0 || item > 255 || (item | 0) !== item) {
        return { contentType: "application/json", data: toJsonText(data) };
      }
      bytes[i] = item;
    }
    return { contentType: processed.contentType, data: bytes };
  };

  const readAnswer = function (response, callback, error, deliver, fail) {
    let target;
    let read;
    try {
      const headers = responseHeaders(response);
      target = headersGet(headers, "Zarv-Response") === "ok" ? callback : error;
      let type = headersGet(headers, "Content-Type");
      if (type === null) type = "";
      const comma = indexOf(type, ",");
      if (comma >= 0) type = slice(type, 0, comma);
      if (type === "application/json") read = responseJson(response);
      else if (type === "text/plain") read = responseText(response);
      else read = responseArrayBuffer(response);
    } catch (failure) {
      fail(failure);
      return;
    }
    promiseThen(read, function (value) {
      deliver(target, value);
    }, fail);
  };

  const deliver = function (id, value) {
    bridge.runCallback(id, value);
  };

  const sendOverProtocol = function (cmd, callback, error, payload, options) {
    const processed = requestBody(processPayload(payload));
    const url = bridge.convertFileSrc(cmd, "ipc");
    const headers = requestHeaders(options, processed.contentType, callback, error);
    const init = { __proto__: null, method: "POST", body: processed.data, headers: headers };
    const fail = function (failure) {
      console.warn(
        "[ZARV Terminal] The ipc custom protocol failed; " +
          "this page uses the message port from now on.",
        failure,
      );
      customProtocolIpcBlocked = true;
      try {
        sendOverPort(cmd, callback, error, payload, options);
      } catch (portFailure) {
        // Neither transport took the message: answer it here rather than never.
        bridge.runCallback(error, portFailure);
      }
    };
    let answer;
    try {
      answer = nativeFetch(url, init);
    } catch (failure) {
      fail(failure);
      return;
    }
    promiseThen(answer, function (response) {
      readAnswer(response, callback, error, deliver, fail);
    }, fail);
  };

  // The JSON text of one member. Strings and numbers, which every invoke brings, skip the replacer:
  // it leaves them as they are, and stringify is much slower with one.
  const memberText = function (value) {
    const type = typeof value;
    // The callback ids: an unsigned 32-bit integer has the same text in JSON as in a string.
    if (type === "number" && value >>> 0 === value) return "" + value;
    if (type === "string" || type === "number" || type === "boolean") return stringify(value);
    return toJsonText(value);
  };

  const invokeKeyText = stringify(invokeKey);
  // Appends `"name":value` to the object text so far; a value with no JSON text is left out.
  const appendMember = function (text, member, valueText) {
    if (valueText === undefined) return text;
    return (text === "{" ? text : text + ",") + member + valueText;
  };

  // The message port takes JSON text. It is put together here, member by member, rather than by
  // stringify on one object, so that no page code ever runs with the key within reach. A member
  // whose value has no JSON text is left out, as stringify would.
  const sendOverPort = function (cmd, callback, error, payload, options) {
    let optionsText;
    if (options === undefined || options === null) {
      optionsText = customProtocolIpcBlocked
        ? '{"customProtocolIpcBlocked":true}'
        : '{"customProtocolIpcBlocked":false}';
    } else {
      const portOptions = { ...options, customProtocolIpcBlocked: customProtocolIpcBlocked };
      if (portOptions.headers !== undefined && portOptions.headers !== null) {
        // Headers-compatible values (a Headers object, pairs) travel as a plain record.
        try {
          const record = { __proto__: null };
          headersForEach(new NativeHeaders(portOptions.headers), function (value, name) {
            record[name] = value;
          });
          portOptions.headers = record;
        } catch (_) {
          // Not headers at all: the shell reports it.
        }
      }
      optionsText = toJsonText(portOptions);
    }
    let text = "{";
    text = appendMember(text, '"cmd":', memberText(cmd));
    text = appendMember(text, '"callback":', memberText(callback));
    text = appendMember(text, '"error":', memberText(error));
    text = appendMember(text, '"options":', optionsText);
    text = appendMember(text, '"payload":', memberText(payload));
    portPost(appendMember(text, '"invokeKey":', invokeKeyText) + "}");
  };

  const send = function (message) {
    const cmd = message.cmd;
    const callback = message.callback;
    const error = message.error;
    const payload = message.payload;
    const options = message.options;
    if (customProtocolIpcBlocked) sendOverPort(cmd, callback, error, payload, options);
    else sendOverProtocol(cmd, callback, error, payload, options);
  };

  Object.defineProperty(bridge, "postMessage", {
    value: function postMessage(message) {
      send(message);
    },
  });
})();
