(function () {
{{raw:freeze_prototype}}
{{raw:pattern}}
{{raw:ipc_router}}
{{raw:core}}
{{raw:event_init}}
})();
