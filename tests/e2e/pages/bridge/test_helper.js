// Test helper of the bridge pages. It takes fetch and JSON.stringify before a page replaces
// anything, counts console warnings (the shell's scripts look console.warn up when they warn)
// and posts one JSON report to /report on the page's own origin.
const zarvTest = (() => {
  const post = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const checks = [];
  const warnings = [];
  const originalWarn = console.warn;
  console.warn = function (...args) {
    warnings.push(args.map((a) => (a instanceof Error ? a.name + ": " + a.message : String(a))).join(" "));
    return originalWarn.apply(console, args);
  };
  const text = (value) => {
    try {
      return stringify(value);
    } catch (_) {
      return String(value);
    }
  };
  return {
    checks,
    warnings,
    check(name, pass, detail) {
      checks.push({ name, pass: !!pass, detail: detail === undefined ? null : text(detail) });
    },
    equal(name, got, want) {
      const pass = text(got) === text(want);
      checks.push({ name, pass, detail: pass ? null : "got " + text(got) + ", want " + text(want) });
    },
    // The outcome of a promise as data: {resolved: value} or {rejected: reason}.
    async settle(promise) {
      try {
        return { resolved: await promise };
      } catch (reason) {
        return { rejected: reason instanceof Error ? reason.name + ": " + reason.message : reason };
      }
    },
    report(page, extra = {}) {
      const body = { page, pass: checks.every((c) => c.pass), checks, warnings, ...extra };
      return post("/report", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: stringify(body),
      });
    },
  };
})();
