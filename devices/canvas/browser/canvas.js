// The canvas device's browser side (see canvas/canvas.h): the canvas, the page's elements and
// events, its timers and its address. Which keys are the program's, what they and pasted text
// give, what is drawn and when, and what the screen reader reads are the device's: each event is
// handed to it (browser.cpp), and it says whether it took it. Nothing here runs on its own: the
// program's waits end by one setTimeout or the next event the device took.
mergeInto(LibraryManager.library, {
  $CanvasPage: {
    canvas: null,
    context: null,
    keyFields: 0,  // where a key's KeyboardEvent.key and .code go for keyDown
    keyFieldSize: 0,
    // The device's functions for the page's events (browser.cpp); each is true when the device
    // took the event for the program.
    keyDown: null,
    pasted: null,
    stop: null,
    wake: null,    // ends the current wait
    timer: null,
    again: null,   // ends the wait for Run again
    mirrorRows: [],

    element: function(id) { return document.getElementById(id); },

    wakeUp: function() {
      var P = CanvasPage;
      if (P.wake) P.wake();
    },

    onKeyDown: function(e) {
      var P = CanvasPage;
      stringToUTF8(e.key, P.keyFields, P.keyFieldSize);
      stringToUTF8(e.code, P.keyFields + P.keyFieldSize, P.keyFieldSize);
      if (!P.keyDown(e.shiftKey, e.ctrlKey, e.altKey, e.metaKey,
                     e.getModifierState && e.getModifierState('AltGraph'),
                     e.isComposing || e.keyCode === 229))
        return;
      e.preventDefault();
      P.wakeUp();
    },

    // Types text as pasted: true when the device took any of it.
    type: function(text) {
      var first = 1;
      for (var ch of text) {
        if (!CanvasPage.pasted(ch.codePointAt(0), first)) break;
        first = 0;
      }
      return !first;
    },

    onPaste: function(e) {
      if (!CanvasPage.type((e.clipboardData || window.clipboardData).getData('text'))) return;
      e.preventDefault();
      CanvasPage.wakeUp();
    },

    // A fragment of four tokens (#1,2,-1,0.5) is typed as two rows at the start.
    linkedMatrix: function() {
      var P = CanvasPage;
      var note = P.element('note');
      note.textContent = '';
      var hash = location.hash.replace(/^#/, '');
      if (!hash) return;
      var text;
      try {
        text = decodeURIComponent(hash);
      } catch (error) {
        text = null;
      }
      var tokens = text === null ? [] : text.split(',');
      var good = tokens.length === 4 && tokens.every(function(t) {
        return t.length > 0 && !/\s/.test(t);
      });
      if (!good) {
        note.textContent = 'The link\u2019s #' + hash.slice(0, 60) +
            ' is not four numbers separated by commas; nothing was typed.';
        return;
      }
      P.type(tokens[0] + ' ' + tokens[1] + '\r' + tokens[2] + ' ' + tokens[3] + '\r');
    },

    // Whole steps of the native size while the page is wide enough, halves below.
    layout: function() {
      var P = CanvasPage;
      var width = P.canvas.width, height = P.canvas.height;
      var room = document.documentElement.clientWidth - 16;
      var tall = window.innerHeight - 140;
      var scale = 1;
      if (room >= width) {
        scale = Math.max(1, Math.floor(Math.min(room / width, tall / height)));
      } else {
        while (scale > 1 / 8 && width * scale > room) scale /= 2;
      }
      P.canvas.style.width = (width * scale) + 'px';
      P.canvas.style.height = (height * scale) + 'px';
      document.body.dataset.scale = String(scale);
    },
  },

  CanvasStart__deps: ['$CanvasPage', '$getWasmTableEntry'],
  CanvasStart: function(keyFields, keyFieldSize, keyDown, pasted, stop, savePicture) {
    var P = CanvasPage;
    P.keyFields = keyFields;
    P.keyFieldSize = keyFieldSize;
    P.keyDown = getWasmTableEntry(keyDown);
    P.pasted = getWasmTableEntry(pasted);
    P.stop = getWasmTableEntry(stop);
    P.canvas = P.element('screen');
    // Low latency: the canvas's changes reach the screen without a pass through the page's
    // compositor, which in a software-rendered browser is the dearest part of the trace.
    P.context = P.canvas.getContext('2d', {alpha: false, desynchronized: true});
    window.addEventListener('keydown', P.onKeyDown);
    document.addEventListener('paste', P.onPaste);
    window.addEventListener('resize', P.layout);
    // Keys go to the canvas from the start and after any click on the page.
    document.addEventListener('click', function() { P.canvas.focus({preventScroll: true}); });
    ['stop', 'save', 'again'].forEach(function(id) {
      // The buttons never take the focus from the canvas.
      P.element(id).addEventListener('mousedown', function(e) { e.preventDefault(); });
    });
    P.element('stop').addEventListener('click', function() {
      if (P.stop()) P.wakeUp();
    });
    // The device's function itself (it takes no argument: the event is not passed on).
    P.element('save').addEventListener('click', getWasmTableEntry(savePicture));
    P.element('again').addEventListener('click', function() {
      var again = P.again;
      P.again = null;
      if (again) again();
    });
    P.layout();
    P.canvas.focus({preventScroll: true});
  },

  CanvasWait__deps: ['$CanvasPage'],
  CanvasWait: function(timeoutMs) {
    return Asyncify.handleSleep(function(wakeUp) {
      var P = CanvasPage;
      P.wake = function() {
        if (P.timer !== null) clearTimeout(P.timer);
        P.timer = null;
        P.wake = null;
        if (timeoutMs < 0) delete document.body.dataset.wait;
        wakeUp();
      };
      // Only a wait for a key shows on the page (for its tests); the trace's delays touch nothing.
      if (timeoutMs >= 0) P.timer = setTimeout(P.wake, timeoutMs);
      else document.body.dataset.wait = 'key';
    });
  },

  CanvasSize__deps: ['$CanvasPage'],
  CanvasSize: function(width, height) {
    var P = CanvasPage;
    if (P.canvas.width === width && P.canvas.height === height) return;
    P.canvas.width = width;
    P.canvas.height = height;
    P.layout();
  },

  CanvasDraw__deps: ['$CanvasPage'],
  CanvasDraw: function(x, y, width, height, rgba) {
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    CanvasPage.context.putImageData(new ImageData(pixels, width, height), x, y);
  },

  CanvasMirror__deps: ['$CanvasPage'],
  CanvasMirror: function(text) {
    var P = CanvasPage;
    var lines = UTF8ToString(text).split('\n');
    while (P.mirrorRows.length < lines.length) {
      var row = document.createElement('div');
      P.element('mirror').appendChild(row);
      P.mirrorRows.push(row);
    }
    for (var i = 0; i < P.mirrorRows.length; ++i) {
      var line = i < lines.length ? lines[i] : '';
      if (P.mirrorRows[i].textContent !== line) P.mirrorRows[i].textContent = line;
    }
    if (!window.matrixPlanePrompt && lines[0].indexOf('Enter first row') === 0)
      window.matrixPlanePrompt = performance.now();  // for the page's benchmark
  },

  CanvasRunBegins__deps: ['$CanvasPage'],
  CanvasRunBegins: function() {
    var P = CanvasPage;
    P.element('ended').hidden = true;
    P.element('stop').disabled = false;
    document.body.dataset.state = 'running';
    P.linkedMatrix();
  },

  CanvasRunEnds__deps: ['$CanvasPage'],
  CanvasRunEnds: function(status, message, output) {
    var P = CanvasPage;
    P.element('status').textContent = UTF8ToString(message);
    P.element('output').textContent = UTF8ToString(output);
    P.element('ended').hidden = false;
    P.element('stop').disabled = true;
    document.body.dataset.status = String(status);
    document.body.dataset.state = 'ended';
  },

  CanvasWaitRunAgain__deps: ['$CanvasPage'],
  CanvasWaitRunAgain: function() {
    return Asyncify.handleSleep(function(wakeUp) { CanvasPage.again = wakeUp; });
  },

  CanvasOffer: function(name, bytes, size) {
    var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: 'image/png'});
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
  },
});
