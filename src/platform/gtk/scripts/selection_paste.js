// Works around WebKitGTK handing a middle click's paste event the clipboard's text rather than the
// primary selection's: the engine inserts the selection itself into a text field, but a page that
// takes the text from the event, as terminal pages do, pasted the clipboard. That event goes no
// further, and the page gets one that carries the primary selection instead. This runs in a script
// world of the shell's, where page code cannot reach it nor the selection it asks the shell for.
(function () {
  "use strict";
  const ask = () => window.webkit.messageHandlers.selectionPaste.postMessage(null);
  const pasteOf = (text) => {
    const data = new DataTransfer();
    data.setData("text/plain", text);
    return new ClipboardEvent("paste", {
      clipboardData: data, bubbles: true, cancelable: true, composed: true});
  };
  // The middle click under way: from its press until its release has been handled. The engine
  // pastes in between, after the release's mouseup and auxclick.
  let click = null;
  addEventListener("mousedown", (event) => {
    if (!event.isTrusted) return;
    click = null;
    if (event.button !== 1) return;
    const current = {text: null, asked: ask()};
    current.asked.then((text) => { current.text = text; }, () => {});
    click = current;
  }, true);
  addEventListener("mouseup", (event) => {
    if (!event.isTrusted || event.button !== 1) return;
    const current = click;
    setTimeout(() => { if (click === current) click = null; }, 0);
  }, true);
  addEventListener("keydown", () => { click = null; }, true);
  addEventListener("paste", (event) => {
    if (!event.isTrusted || !click) return;
    const current = click;
    click = null;
    event.stopImmediatePropagation();
    const target = event.target;
    if (current.text !== null) {
      // The page decides, as for any paste, whether the engine inserts the text.
      if (!target.dispatchEvent(pasteOf(current.text))) event.preventDefault();
      return;
    }
    // The selection is still on its way: the engine inserts it as usual, and the page's handlers
    // hear of it once it is here.
    current.asked.then((text) => target.dispatchEvent(pasteOf(text)), () => {});
  }, true);
})();
