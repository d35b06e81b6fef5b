"use strict";
// The path component's page script: the separators of paths on this system.
Object.defineProperty(window.__zarvBridge.plugins, "path", {
  value: Object.freeze({ sep: {{sep}}, delimiter: {{delimiter}} }),
});
