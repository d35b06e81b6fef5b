// Shared by the test pages: report(what) POSTs what the page saw to the test's server.
function report(what) {
  return fetch("/report", {method: "POST", body: JSON.stringify(Object.assign({
    page: location.pathname, width: innerWidth, height: innerHeight}, what))});
}
addEventListener("load", () => report({event: "load"}));
