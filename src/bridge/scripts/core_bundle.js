(function () {
  // The core bundle: the prototype freeze when the configuration asks for it, then the pattern,
  // ipc, the core script and the listener dispatch, in this order in one function.
  "{{raw:freeze_prototype}}";
  "{{raw:pattern}}";
  "{{raw:ipc_router}}";
  "{{raw:core}}";
  "{{raw:event_init}}";
})();
