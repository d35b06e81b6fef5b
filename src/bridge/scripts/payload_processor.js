// The payload processor, which the invoke transport takes in as the value of this expression.
// Brand checks go through built-in getters taken at document start, so they run no page code and
// cannot be fooled by a replaced prototype.
(function () {
  "use strict";
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const stringify = JSON.stringify;
  const NativeUint8Array = Uint8Array;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const getPrototypeOf = Object.getPrototypeOf;
  const ObjectPrototype = Object.prototype;
  const mapSize = uncurry(Object.getOwnPropertyDescriptor(Map.prototype, "size").get);
  const mapForEach = uncurry(Map.prototype.forEach);
  const typedArrayProto = Object.getPrototypeOf(Uint8Array.prototype);
  const typedArrayTag = uncurry(
    Object.getOwnPropertyDescriptor(typedArrayProto, Symbol.toStringTag).get,
  );
  const typedArrayLength = uncurry(Object.getOwnPropertyDescriptor(typedArrayProto, "length").get);
  const bufferLength = uncurry(
    Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, "byteLength").get,
  );

  // Whether the built-in getter accepts the value: only an object of its kind passes its check.
  const hasBrand = function (getter, value) {
    try {
      getter(value);
      return true;
    } catch (_) {
      return false;
    }
  };
  const isMap = function (value) {
    return hasBrand(mapSize, value);
  };
  // The ArrayBuffer getter throws for anything else; plain objects, what almost every invoke
  // sends, are told apart first, without the cost of an exception.
  const isArrayBuffer = function (value) {
    if (typeof value !== "object" || value === null) return false;
    const proto = getPrototypeOf(value);
    if (proto === ObjectPrototype || proto === null) return false;
    return hasBrand(bufferLength, value);
  };
  const bytesOf = function (bytes) {
    const numbers = [];
    const length = typedArrayLength(bytes);
    for (let i = 0; i < length; i++) numbers[i] = bytes[i];
    return numbers;
  };

  // Maps, Uint8Arrays and ArrayBuffers become plain JSON; an object that knows how the shell
  // wants it serialised says so through its __zarvSerialize method.
  const replacer = function (key, value) {
    if (typeof value !== "object" || value === null) return value;
    const proto = getPrototypeOf(value);
    if (proto !== ObjectPrototype && proto !== null && !isArray(value)) {
      if (isView(value)) {
        if (typedArrayTag(value) === "Uint8Array") return bytesOf(value);
      } else if (isMap(value)) {
        const entries = { __proto__: null };
        mapForEach(value, function (entryValue, entryKey) {
          entries[entryKey] = entryValue;
        });
        return entries;
      } else if (isArrayBuffer(value)) {
        return bytesOf(new NativeUint8Array(value));
      }
    }
    if (typeof value.__zarvSerialize === "function") return value.__zarvSerialize();
    return value;
  };

  const toJsonText = function (value) {
    return stringify(value, replacer);
  };

  const processPayload = function (value) {
    if (isArray(value) || isView(value) || isArrayBuffer(value)) {
      return { contentType: "application/octet-stream", data: value };
    }
    return { contentType: "application/json", data: toJsonText(value) };
  };

  return { processPayload: processPayload, toJsonText: toJsonText };
})();
