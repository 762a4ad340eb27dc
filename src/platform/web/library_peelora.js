// JavaScript that the browser build links in (emcc --js-library). SDL's audio code of this SDL
// release calls two helpers by name that this emscripten release does not define or does not
// include on its own: dynCall, to call back into the game, and autoResumeAudioContext, which
// starts sound at the player's first touch, click or key (browsers refuse sound before one).
mergeInto(LibraryManager.library, {
  $autoResumeAudioContext: function (context) {
    ['touchend', 'mousedown', 'keydown'].forEach(function (type) {
      document.addEventListener(type, function () {
        if (context.state === 'suspended') context.resume();
      }, { capture: true });
    });
  },
  peelora_web_audio_helpers__deps: ['$dynCall', '$autoResumeAudioContext'],
  peelora_web_audio_helpers: function () {},
});
