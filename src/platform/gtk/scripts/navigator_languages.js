// The engine lists only the first of the user's languages in navigator.languages. This lists all
// of them, as the Accept-Language header does, in one frozen array that stays the same object, as
// a getter on the prototype like the engine's own.
(function () {
  "use strict";
  const languages = Object.freeze("{{languages}}");
  const getter = Object.getOwnPropertyDescriptor({
    get languages() {
      return languages;
    },
  }, "languages").get;
  Object.defineProperty(Navigator.prototype, "languages", {
    __proto__: null, get: getter, enumerable: true, configurable: true,
  });
})();
