// Settings of the browser build, read by the game's script when it loads. The build writes the
// hashed names of the files it made into FILES.
var Module = (function () {
  var FILES = @FILES@;
  var status = document.getElementById('status');
  var statusText = document.getElementById('status-text');
  var canvas = document.getElementById('canvas');
  // Scrolling and zooming by touch would move the page instead of scratching the card.
  canvas.addEventListener('touchmove', function (event) { event.preventDefault(); }, { passive: false });
  // The browser's back gesture is the game's back key, and the page stays where it is.
  history.pushState({ peelora: true }, '');
  window.addEventListener('popstate', function () {
    history.pushState({ peelora: true }, '');
    if (Module._peelora_back) Module._peelora_back();
  });
  return {
    canvas: canvas,
    locateFile: function (name) { return FILES[name] || name; },
    setStatus: function (text) {
      if (text) statusText.textContent = text;
    },
    // Called by the game once its first frame is on the canvas.
    gameShown: function () { status.classList.add('hidden'); },
    onAbort: function () {
      status.classList.remove('hidden');
      statusText.textContent = 'Peelora stopped. Reload the page to play again.';
    },
  };
})();
