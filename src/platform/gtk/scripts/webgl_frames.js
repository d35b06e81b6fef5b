// Works around WebKitGTK showing a WebGL canvas one frame late when it draws the page without GL
// compositing: it then paints the canvas from the context's framebuffer just after swapping the
// new frame out of it, so the window shows the frame before, until the page draws again. Only
// contexts that neither antialias nor keep their drawing buffer are hit (the engine resolves or
// copies the frame back for the others), so those are made to keep it: the page then sees that
// attribute true and its drawing buffer kept between frames, and nothing else changes. This runs
// before any page script and holds on to what it uses.
(function () {
  "use strict";
  const apply = Reflect.apply;
  const create = Object.create;
  const canvas = HTMLCanvasElement.prototype;
  const getContext = canvas.getContext;
  const kept = { __proto__: null, preserveDrawingBuffer: { __proto__: null, value: true } };
  const webgl = (kind) => kind === "webgl" || kind === "webgl2" || kind === "experimental-webgl";
  // Both read as a WebGL context reads them: a missing antialias means true.
  const losesFrames = (attributes) =>
    attributes !== null && typeof attributes === "object" &&
    attributes.antialias !== undefined && !attributes.antialias &&
    !attributes.preserveDrawingBuffer;
  canvas.getContext = {
    getContext(kind, ...rest) {
      if (webgl(kind) && losesFrames(rest[0])) rest[0] = create(rest[0], kept);
      return apply(getContext, this, [kind, ...rest]);
    },
  }.getContext;
})();
