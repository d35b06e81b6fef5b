// The window component's page script: pressing on an element marked with data-zarv-drag-region
// asks the shell to drag the window, a double click on one to toggle maximising it.
(function () {
  "use strict";
  const bridge = window.__zarvBridge;
  const attribute = "data-zarv-drag-region";
  const clickableTags = new Set(["a", "button", "input", "select", "textarea", "label", "summary"]);
  const clickableRoles = new Set([
    "button",
    "link",
    "menuitem",
    "tab",
    "checkbox",
    "radio",
    "switch",
    "option",
  ]);

  const isClickable = function (element) {
    if (clickableTags.has(element.localName)) return true;
    const editable = element.getAttribute("contenteditable");
    if (editable !== null && editable !== "false") return true;
    const tabIndex = element.getAttribute("tabindex");
    if (tabIndex !== null && tabIndex !== "-1") return true;
    const role = element.getAttribute("role");
    return role !== null && clickableRoles.has(role);
  };

  // Walks the event's composed path from the target outward.
  const isDragRegion = function (event) {
    const path = event.composedPath();
    for (let i = 0; i < path.length; i++) {
      const element = path[i];
      if (!(element instanceof HTMLElement)) continue;
      const value = element.getAttribute(attribute);
      if (value === null) {
        if (isClickable(element)) return false;
        continue;
      }
      if (value === "false") return false;
      if (value === "deep") return true;
      if (value === "" || value === "true") return i === 0;
    }
    return false;
  };

  // Where the second press of a double click was, to tell a double click from a drag.
  let doubleClickX = null;
  let doubleClickY = null;

  document.addEventListener("mousedown", function (event) {
    if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
    if (!isDragRegion(event)) return;
    if (event.detail === 1) {
      event.preventDefault();
      event.stopImmediatePropagation();
      bridge.invoke("plugin:window|start_dragging");
    } else {
      doubleClickX = event.clientX;
      doubleClickY = event.clientY;
    }
  });

  document.addEventListener("mouseup", function (event) {
    if (event.button !== 0 || event.detail !== 2) return;
    if (event.clientX !== doubleClickX || event.clientY !== doubleClickY) return;
    if (!isDragRegion(event)) return;
    bridge.invoke("plugin:window|internal_toggle_maximize");
  });
})();
