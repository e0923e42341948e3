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

    // Keys and pastes are the program's only while the picture has the focus: on a control they
    // are the control's (Enter presses a button, Tab moves on), and a click on the picture gives
    // it the keyboard back.
    onKeyDown: function(e) {
      var P = CanvasPage;
      if (e.target !== P.canvas) return;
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
      if (e.target !== CanvasPage.canvas ||
          !CanvasPage.type((e.clipboardData || window.clipboardData).getData('text'))) return;
      e.preventDefault();
      CanvasPage.wakeUp();
    },

    runAgain: function() {
      var again = CanvasPage.again;
      CanvasPage.again = null;
      if (again) again();
    },

    // The page that embeds this one may type, stop and run again; nothing else, nobody else.
    onMessage: function(e) {
      var P = CanvasPage, m = e.data;
      if (e.source !== window.parent || e.source === window || !m || m.type !== 'matrix-plane')
        return;
      if (m.command === 'type' && typeof m.text === 'string' && P.type(m.text)) P.wakeUp();
      if (m.command === 'stop' && P.stop()) P.wakeUp();
      if (m.command === 'run-again') P.runAgain();
    },

    png: function(bytes, size) {
      return new Blob([HEAPU8.slice(bytes, bytes + size)], {type: 'image/png'});
    },

    // A canvas fresh or resized is transparent, which some engines read back as such even with
    // alpha off: made opaque black, it is what the device takes it for (only what is not black is
    // drawn at first).
    blacken: function() {
      var P = CanvasPage;
      P.context.fillStyle = '#000';
      P.context.fillRect(0, 0, P.canvas.width, P.canvas.height);
    },

    // Whole steps of the native size while the page is wide enough, halves below.
    layout: function() {
      var P = CanvasPage;
      var width = P.canvas.width, height = P.canvas.height;
      var room = document.documentElement.clientWidth - (document.body.dataset.embedded ? 8 : 16);
      var tall = window.innerHeight - 140;
      var scale = 1;
      if (document.body.dataset.embedded) {
        // A frame of a course page (its height given, often 4:3): the picture fills what the
        // frame has beside its controls and a line of note, below its own size scaled smoothly.
        var bar = P.element('stop').parentNode.offsetHeight;
        var fit = Math.min(room / width, (window.innerHeight - 40 - bar) / height);
        scale = fit >= 1 ? Math.floor(fit) : Math.max(fit, 1 / 8);
        P.canvas.style.imageRendering = scale < 1 ? 'auto' : '';
      } else if (room >= width) {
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
  CanvasStart: function(keyFields, keyFieldSize, keyDown, pasted, stop, savePicture,
                        copyPicture) {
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
    P.blacken();
    window.addEventListener('keydown', P.onKeyDown);
    document.addEventListener('paste', P.onPaste);
    window.addEventListener('resize', P.layout);
    window.addEventListener('message', P.onMessage);
    // Keys go to the canvas from the start (unless the page is embedded: a click in its frame
    // gives it the keyboard) and after any click on the page but in the description, which a
    // teacher may select and copy. A button pressed from the keyboard keeps the focus.
    document.addEventListener('click', function(e) {
      if (e.detail && !P.element('description').contains(e.target))
        P.canvas.focus({preventScroll: true});
    });
    ['stop', 'save', 'copy', 'again', 'describe'].forEach(function(id) {
      // Clicked, the controls never take the focus from the canvas.
      P.element(id).addEventListener('mousedown', function(e) { e.preventDefault(); });
    });
    P.element('stop').addEventListener('click', function() {
      if (P.stop()) P.wakeUp();
    });
    // The device's function itself (it takes no argument: the event is not passed on).
    P.element('save').addEventListener('click', getWasmTableEntry(savePicture));
    P.element('copy').addEventListener('click', getWasmTableEntry(copyPicture));
    P.element('again').addEventListener('click', P.runAgain);
    // Describe shows the picture's description (its accessible description all along).
    P.element('describe').addEventListener('click', function() {
      var shown = P.element('description').hidden;
      P.element('description').hidden = !shown;
      P.element('describe').setAttribute('aria-expanded', String(shown));
    });
    if (window.parent !== window) document.body.dataset.embedded = '1';
    P.layout();
    if (window.parent === window) P.canvas.focus({preventScroll: true});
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
    P.blacken();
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

  CanvasOffer__deps: ['$CanvasPage'],
  CanvasOffer: function(name, bytes, size) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(CanvasPage.png(bytes, size));
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
  },

  // Where the browser refuses (no clipboard for pictures, no permission), the note says so.
  CanvasCopy__deps: ['$CanvasPage'],
  CanvasCopy: function(bytes, size) {
    var note = CanvasPage.element('note');
    var refused = function(error) {
      note.textContent = 'The browser did not let the page copy the picture (' +
          (error ? error.message || error.name : 'no clipboard for pictures') +
          '); Save picture saves it as a file.';
    };
    if (!navigator.clipboard || !navigator.clipboard.write || !window.ClipboardItem)
      return refused();
    navigator.clipboard.write([new ClipboardItem({'image/png': CanvasPage.png(bytes, size)})])
        .then(function() { note.textContent = 'The picture is on the clipboard.'; }, refused);
  },

  CanvasDescribe__deps: ['$CanvasPage'],
  CanvasDescribe: function(name, description) {
    var canvas = CanvasPage.canvas, text = UTF8ToString(description);
    canvas.setAttribute('aria-label', UTF8ToString(name));
    if (text) {
      CanvasPage.element('description').textContent = text;
      canvas.setAttribute('aria-describedby', 'description');
    } else {
      canvas.removeAttribute('aria-describedby');
    }
  },

  CanvasAnnounce__deps: ['$CanvasPage'],
  CanvasAnnounce: function(text) {
    CanvasPage.element('said').textContent = UTF8ToString(text);
  },

  CanvasNote__deps: ['$CanvasPage'],
  CanvasNote: function(text) {
    CanvasPage.element('note').textContent = UTF8ToString(text);
  },

  CanvasPost: function(event, status) {
    if (window.parent === window) return;
    var message = {type: 'matrix-plane', event: UTF8ToString(event)};
    if (status >= 0) message.status = status;
    window.parent.postMessage(message, '*');
  },

  CanvasFragment: function(buffer, size) {
    var fragment = location.hash.replace(/^#/, '');
    if (size > 0) stringToUTF8(fragment, buffer, size);
    return lengthBytesUTF8(fragment);
  },
});
