// Hands the shell the text that appears in the page's live regions (aria-live "polite" or
// "assertive", and the roles log, status and alert, which are live by themselves), for the shell
// to announce to assistive technologies: the engine keeps such a region in the page's accessible
// tree but sends no event when it changes, so a screen reader never said a command's output. Only
// what is added is handed on (all of a region marked aria-atomic), with the region's politeness.
// This runs in a script world of the shell's, where page code cannot reach it.
(function () {
  "use strict";
  const LIVE = '[aria-live], [role~="log"], [role~="status"], [role~="alert"]';
  const IMPLICIT = {__proto__: null, alert: "assertive", log: "polite", status: "polite"};

  // "assertive", "polite", or null where the region is not live after all (aria-live="off").
  const politeness = (region) => {
    const live = (region.getAttribute("aria-live") || "").trim().toLowerCase();
    if (live === "assertive" || live === "polite") return live;
    if (live === "off") return null;
    const roles = (region.getAttribute("role") || "").toLowerCase().split(/\s+/);
    for (const role of roles) if (IMPLICIT[role]) return IMPLICIT[role];
    return null;
  };
  const words = (text) => (text || "").replace(/\s+/g, " ").trim();

  new MutationObserver((records) => {
    const added = new Map();  // region -> the texts added to it, in order
    for (const record of records) {
      const target = record.target;
      const element = target.nodeType === Node.ELEMENT_NODE ? target : target.parentElement;
      const region = element && element.closest(LIVE);
      if (!region || !politeness(region)) continue;
      let text;
      if (region.getAttribute("aria-atomic") === "true") {
        text = region.textContent;
      } else if (record.type === "characterData") {
        text = target.data;
      } else {
        text = Array.from(record.addedNodes, (node) => node.textContent).join(" ");
      }
      text = words(text);
      if (!text) continue;
      const texts = added.get(region) || [];
      if (!texts.includes(text)) texts.push(text);
      added.set(region, texts);
    }
    for (const [region, texts] of added) {
      window.webkit.messageHandlers.liveRegion.postMessage(
          {text: texts.join(" "), assertive: politeness(region) === "assertive"});
    }
  }).observe(document, {childList: true, characterData: true, subtree: true});
})();
