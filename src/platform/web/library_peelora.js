// JavaScript that the browser build links in (emcc --js-library): helpers for SDL, and sharing
// through the browser. SDL's audio code of this SDL release calls two helpers by name that this
// emscripten release does not define or does not include on its own: dynCall, to call back into
// the game, and autoResumeAudioContext, which starts sound at the player's first touch, click or
// key (browsers refuse sound before one).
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

  // Shares a link, or a text with a picture from the game's file system, as the player's
  // browser can: its share sheet (the Web Share API, with the picture where it takes files),
  // else the clipboard (the picture downloads). Every part may be empty. The game hears how it
  // ended through peelora_web_share_finished: 0 shared, 1 the player closed the share sheet,
  // 2 copied to the clipboard, 3 neither shared nor copied.
  peelora_web_share__deps: ['$FS'],
  peelora_web_share: function (titlePtr, textPtr, urlPtr, picturePtr) {
    var title = UTF8ToString(titlePtr), text = UTF8ToString(textPtr), url = UTF8ToString(urlPtr);
    var picturePath = UTF8ToString(picturePtr);
    var finish = function (outcome) { _peelora_web_share_finished(outcome); };
    var picture = null;
    if (picturePath) {
      try {
        picture = new File([FS.readFile(picturePath)], 'peelora-score.png', { type: 'image/png' });
      } catch (error) {
        console.warn('Peelora could not read the picture to share: ' + error);
      }
    }
    // Pages served over plain HTTP have no clipboard API; a selected text area copies there.
    var copyBySelection = function (value) {
      var area = document.createElement('textarea');
      area.value = value;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.appendChild(area);
      area.select();
      var copied = false;
      try { copied = document.execCommand('copy'); } catch (error) { copied = false; }
      area.remove();
      return copied;
    };
    var download = function (file) {
      var link = document.createElement('a');
      link.href = URL.createObjectURL(file);
      link.download = file.name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    };
    var copy = function () {
      if (picture) download(picture);
      var value = [text, url].filter(Boolean).join(' ');
      var bySelection = function () { finish(copyBySelection(value) ? 2 : 3); };
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(value).then(function () { finish(2); }, bySelection);
      } else {
        bySelection();
      }
    };
    if (!navigator.share) {
      copy();
      return;
    }
    var data = {};
    if (title) data.title = title;
    if (text) data.text = text;
    if (url) data.url = url;
    if (picture && navigator.canShare && navigator.canShare({ files: [picture] })) data.files = [picture];
    navigator.share(data).then(function () { finish(0); }, function (error) {
      // A player who closes the share sheet has decided; anything else (no share target, no
      // recent touch) falls back to the clipboard.
      if (error && error.name === 'AbortError') finish(1); else copy();
    });
  },
});
