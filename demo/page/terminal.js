// A terminal emulator page: xterm.js in the page, a shell in a pty behind the WebSocket of the
// server that served it (terminal_server.py). The page's URL fragment carries the run's token
// ("#token=..."); "renderer=dom" keeps xterm.js's DOM renderer instead of WebGL, "blink=0" keeps
// the cursor still, "reader" turns on xterm.js's screen reader mode (its rows as an accessible
// list, new output in a live region), and "report" makes the page post what it shows to the
// server's /report, for tests ("report=marks": only when it is ready, its first output and its
// marks are drawn, for benchmarks; "report=keys": those, and for each key the moments it reached
// the page, its echo arrived and xterm.js drew it, on the benchmarks' clock where the page has
// one). A mark is the escape sequence OSC 7777 ; NAME BEL in the output.
(function () {
  "use strict";
  const options = new URLSearchParams(location.hash.slice(1));
  const reporting = options.has("report");
  const screens = reporting && !["marks", "keys"].includes(options.get("report"));
  const keys = options.get("report") === "keys";
  // CLOCK_MONOTONIC in ns where the benchmarks' web process extension gives it, else the page's.
  const clock = window.__benchClock || (() => Math.round(performance.now() * 1e6));
  const status = document.getElementById("status");
  const container = document.getElementById("terminal");

  function report(what) {
    if (!reporting) return;
    fetch("/report", {method: "POST", headers: {"Content-Type": "application/json"},
                      body: JSON.stringify(what)});
  }

  const term = new Terminal({
    fontFamily: '"DejaVu Sans Mono", "Noto Sans Mono", monospace',
    fontSize: 15,
    cursorBlink: options.get("blink") !== "0",
    screenReaderMode: options.has("reader"),
    scrollback: 5000,
    theme: {background: "#11151c", foreground: "#c8d3e0", cursor: "#4ce08a",
            selectionBackground: "#3a4a63"},
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  term.open(container);

  let renderer = "dom";
  if (options.get("renderer") !== "dom") {
    try {
      const webgl = new WebglAddon.WebglAddon();
      webgl.onContextLoss(() => {
        webgl.dispose();
        renderer = "dom";
        report({event: "renderer", renderer});
      });
      term.loadAddon(webgl);
      renderer = "webgl";
    } catch (error) {
      renderer = "dom";  // no WebGL 2 here: xterm.js draws with the DOM
    }
  }
  fit.fit();
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  };
  // Where the terminal's cells and the page's Paste button are, for tests that point at them.
  report({event: "ready", renderer, cols: term.cols, rows: term.rows, height: innerHeight,
          screen: box(term.element.querySelector(".xterm-screen")),
          paste: box(document.getElementById("paste"))});

  const scheme = location.protocol === "https:" ? "wss:" : "ws:";
  const socket = new WebSocket(`${scheme}//${location.host}/pty?token=` +
                               encodeURIComponent(options.get("token") || ""));
  socket.binaryType = "arraybuffer";
  const encoder = new TextEncoder();

  // What the person types before the connection is open goes once it is.
  const unsent = [];
  function send(data) {
    if (socket.readyState === WebSocket.OPEN) {
      socket.send(data);
    } else if (socket.readyState === WebSocket.CONNECTING) {
      unsent.push(data);
    }
  }
  function sendSize() {
    send(JSON.stringify({cols: term.cols, rows: term.rows}));
  }

  socket.addEventListener("open", () => {
    status.textContent = `shell on ${location.host}`;
    sendSize();
    unsent.splice(0).forEach((data) => socket.send(data));
    report({event: "connected"});
  });
  socket.addEventListener("message", (event) => {
    if (keys) report({event: "echo", t: clock()});
    term.write(new Uint8Array(event.data));
  });
  socket.addEventListener("close", () => {
    status.textContent = "the shell has ended";
    status.className = "ended";
    term.write("\r\n\x1b[2m[the shell has ended]\x1b[0m\r\n");
    report({event: "closed"});
  });

  term.onData((data) => send(encoder.encode(data)));
  // Some mouse reports are bytes that are not UTF-8 text.
  term.onBinary((data) => send(Uint8Array.from(data, (c) => c.charCodeAt(0))));
  term.onResize(({cols, rows}) => {
    sendSize();
    report({event: "resize", cols, rows});
  });
  new ResizeObserver(() => fit.fit()).observe(container);
  if (keys) {
    addEventListener("keydown", () => report({event: "key", t: clock()}), true);
    term.onRender(() => report({event: "drawn", t: clock()}));
  }

  // The page's own Paste: the browser asks the person before the page may read the clipboard.
  const paste = document.getElementById("paste");
  paste.addEventListener("mousedown", (event) => event.preventDefault());  // keep the focus
  paste.addEventListener("click", async () => {
    try {
      const text = await navigator.clipboard.readText();
      term.paste(text);
      report({event: "paste", ok: true, text});
    } catch (error) {
      status.textContent = "the clipboard was not read";
      report({event: "paste", ok: false, error: error.name});
    }
    term.focus();
  });

  if (reporting) {
    // The first output and each mark are reported once the frame that shows them is drawn.
    const drawn = [];
    term.onRender(() => drawn.splice(0).forEach((what) => report(what)));
    let output = false;
    socket.addEventListener("message", () => {
      if (!output) drawn.push({event: "first-output"});
      output = true;
    });
    term.parser.registerOscHandler(7777, (name) => {
      drawn.push({event: "mark", name});
      return true;
    });
  }

  if (screens) {
    // What the terminal shows once it has drawn it, a frame after the last change.
    let pending = 0;
    term.onRender(() => {
      clearTimeout(pending);
      pending = setTimeout(() => {
        const buffer = term.buffer.active;
        const lines = [];
        for (let y = 0; y < term.rows; ++y) {
          const line = buffer.getLine(buffer.viewportY + y);
          lines.push(line ? line.translateToString(true) : "");
        }
        report({event: "screen", lines, cursor: [buffer.cursorX, buffer.cursorY]});
      }, 30);
    });
    term.onSelectionChange(() => report({event: "selection", text: term.getSelection()}));
    const focus = (event) => report({event: "focus", type: event.type,
                                     page: document.hasFocus(),
                                     terminal: document.activeElement === term.textarea});
    addEventListener("focus", focus);
    addEventListener("blur", focus);
    term.textarea.addEventListener("focus", focus);
    term.textarea.addEventListener("blur", focus);
  }
  term.focus();
})();
