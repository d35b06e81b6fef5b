// The event component's page script: removing a listener's callback.
(function () {
  "use strict";
  const bridge = window.__zarvBridge;
  Object.defineProperty(window, "__zarvEventSupport", {
    value: Object.freeze({
      unregisterListener: function (event, eventId) {
        const table = window.__internal_unstable_listeners_object_id__;
        if (!table || !table[event]) return;
        const record = table[event][eventId];
        if (record) bridge.unregisterCallback(record.handlerId);
      },
    }),
  });
})();
