// The function through which the native side hands an event to the page's listeners.
(function () {
  "use strict";
  const bridge = window.__zarvBridge;
  Object.defineProperty(window, "__internal_unstable_listeners_function_id__", {
    value: function (eventData, ids) {
      const table = window.__internal_unstable_listeners_object_id__;
      if (!table) return;
      const listeners = table[eventData.event];
      if (!listeners) return;
      for (let i = 0; i < ids.length; i++) {
        const record = listeners[ids[i]];
        if (record) {
          eventData.id = ids[i];
          bridge.runCallback(record.handlerId, eventData);
        }
      }
    },
  });
})();
