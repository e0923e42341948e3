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

    // After an event the device took. The on-screen keyboard's field starts again empty after
    // every one but its own text (the device forgets what the field held).
    wakeUp: function() {
      var P = CanvasPage;
      if (P.field) P.field.value = '';
      if (P.wake) P.wake();
    },

    // Keys and pastes are the program's only while the picture (or the on-screen keyboard's
    // field) has the focus: on a control they are the control's (Enter presses a button, Tab
    // moves on), and a click on the picture gives it the keyboard back.
    ours: function(e) {
      return e.target === CanvasPage.canvas || e.target === CanvasPage.field;
    },

    onKeyDown: function(e) {
      var P = CanvasPage;
      if (!P.ours(e)) return;
      stringToUTF8(e.key, P.keyFields, P.keyFieldSize);
      stringToUTF8(e.code, P.keyFields + P.keyFieldSize, P.keyFieldSize);
      if (!P.keyDown(e.shiftKey, e.ctrlKey, e.altKey, e.metaKey,
                     e.getModifierState && e.getModifierState('AltGraph'),
                     e.isComposing || e.keyCode === 229, e.target === P.field))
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
      if (!CanvasPage.ours(e) ||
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

    // The largest whole step of the native size that fits room x tall, halves below it; where
    // the page may scroll (fits false), at least 1 while the width allows it.
    step: function(room, tall, fits) {
      var width = CanvasPage.canvas.width, height = CanvasPage.canvas.height;
      var scale = Math.floor(Math.min(room / width, tall / height));
      if (scale >= 1) return scale;
      if (!fits && room >= width) return 1;
      for (scale = 1; scale > 1 / 8 && (width * scale > room || fits && height * scale > tall);)
        scale /= 2;
      return scale;
    },

    // Full screen: the picture's container, with black bars. Else under the help line and above
    // the buttons, or beside them where that gives the picture a step more (a projector's 1080p).
    layout: function() {
      var P = CanvasPage, body = document.body, scale;
      var box = P.element('picture');
      if (document.fullscreenElement === box) {
        scale = P.step(box.clientWidth, box.clientHeight, true);
      } else if (body.dataset.embedded) {
        // A frame of a course page (its height given, often 4:3): the picture fills what the
        // frame has beside its buttons and a line of note, below its own size scaled smoothly.
        var bar = P.element('stop').parentNode.offsetHeight;
        var fit = Math.min((document.documentElement.clientWidth - 8) / P.canvas.width,
                           (window.innerHeight - 40 - bar) / P.canvas.height);
        scale = fit >= 1 ? Math.floor(fit) : Math.max(fit, 1 / 8);
      } else {
        var room = document.documentElement.clientWidth - 16, tall = window.innerHeight;
        var under = P.step(room, tall - 140), beside = P.step(room - 272, tall - 16);
        if (beside > under) body.dataset.layout = 'beside';
        else delete body.dataset.layout;
        scale = Math.max(under, beside);
      }
      P.canvas.style.imageRendering = scale < 1 && body.dataset.embedded ? 'auto' : '';
      P.scale = scale;
      P.canvas.style.width = (P.canvas.width * scale) + 'px';
      P.canvas.style.height = (P.canvas.height * scale) + 'px';
      body.dataset.scale = String(scale);
      if (P.field) P.placeField();
    },

    // ---- Touch screens: the on-screen keyboard's field, the key row, taps on the picture ----
    field: null,
    fieldText: 0,  // where the field's text goes for fieldInput
    fieldSize: 0,
    fieldInput: null,
    keyRow: null,
    tapped: null,
    touch: false,
    scale: 1,
    caret: [-1, -1],

    becomeTouch: function() {
      var P = CanvasPage;
      if (P.touch) return;
      P.touch = true;
      document.body.dataset.touch = '';
      P.layout();
    },

    onFieldInput: function() {
      var P = CanvasPage;
      stringToUTF8(P.field.value, P.fieldText, P.fieldSize);
      var result = P.fieldInput();
      if (result & 2) P.field.value = '';
      if (result & 1 && P.wake) P.wake();
    },

    // Focusing the field opens the on-screen keyboard; a field focused already (its keyboard
    // put away) must lose the focus first.
    openKeyboard: function() {
      var field = CanvasPage.field;
      if (document.activeElement === field) field.blur();
      field.focus();
      CanvasPage.keepInView();
    },

    // The field on the text cursor's cell (on the picture's top-left while graphics shows). The
    // canvas is at its container's top-left but in full screen (asking would lay out the page).
    placeField: function() {
      var P = CanvasPage, style = P.field.style, full = document.fullscreenElement;
      style.left = ((full ? P.canvas.offsetLeft : 0) + Math.max(0, P.caret[0]) * P.scale) + 'px';
      style.top = ((full ? P.canvas.offsetTop : 0) + Math.max(0, P.caret[1]) * P.scale) + 'px';
      P.keepInView();
    },

    // While the on-screen keyboard is open the page scrolls the field's line into what is shown.
    keepInView: function() {
      var P = CanvasPage, view = window.visualViewport;
      if (!view || document.activeElement !== P.field) return;
      var box = P.field.getBoundingClientRect(), top = view.offsetTop, bottom = top + view.height;
      if (box.bottom > bottom) window.scrollBy(0, box.bottom - bottom);
      else if (box.top < top) window.scrollBy(0, box.top - top);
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
      if (e.detail && !e.defaultPrevented && !P.element('description').contains(e.target))
        P.canvas.focus({preventScroll: true});
    });
    ['stop', 'save', 'copy', 'again', 'describe'].forEach(function(id) {
      // Clicked, the buttons never take the focus from the canvas.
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

  CanvasTouchStart__deps: ['$CanvasPage', '$getWasmTableEntry'],
  CanvasTouchStart: function(fieldText, fieldSize, fieldInput, keyRow, tapped) {
    var P = CanvasPage;
    P.fieldText = fieldText;
    P.fieldSize = fieldSize;
    P.fieldInput = getWasmTableEntry(fieldInput);
    P.keyRow = getWasmTableEntry(keyRow);
    P.tapped = getWasmTableEntry(tapped);
    P.field = P.element('field');
    P.field.addEventListener('input', P.onFieldInput);
    if (navigator.maxTouchPoints > 0) P.becomeTouch();
    window.addEventListener('touchstart', P.becomeTouch, {passive: true});
    if (window.visualViewport) visualViewport.addEventListener('resize', P.keepInView);
    // On a touch screen a tap leaves the focus in the field, and its keyboard open.
    P.canvas.addEventListener('mousedown', function(e) {
      if (P.touch) e.preventDefault();
    });
    // A click these handle is left alone by the page's own focusing (CanvasStart).
    P.canvas.addEventListener('click', function(e) {
      if (!P.touch) return;
      e.preventDefault();
      if (P.tapped()) P.wakeUp();
      else P.openKeyboard();
    });
    var keys = P.element('keys');
    // Its buttons leave the focus where it is, so the on-screen keyboard stays open.
    keys.addEventListener('mousedown', function(e) { e.preventDefault(); });
    keys.addEventListener('click', function(e) {
      var button = e.target.closest('button');
      if (!button) return;
      e.preventDefault();
      if (button.id === 'keyboard') P.openKeyboard();
      else if (P.keyRow(Number(button.dataset.key))) P.wakeUp();
    });
    var full = P.element('full');
    full.hidden = !document.fullscreenEnabled;
    full.addEventListener('click', function() {
      P.element('picture').requestFullscreen().catch(function() {});
    });
    document.addEventListener('fullscreenchange', P.layout);
  },

  CanvasCaret__deps: ['$CanvasPage'],
  CanvasCaret: function(x, y) {
    var P = CanvasPage;
    P.caret = [x, y];
    P.placeField();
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
  // A button that goes away with the focus on it (Run again hidden, Stop disabled) hands it on,
  // to the picture and to Run again, so that the keyboard is not left nowhere.
  CanvasRunBegins: function() {
    var P = CanvasPage;
    if (document.activeElement === P.element('again')) P.canvas.focus({preventScroll: true});
    P.element('ended').hidden = true;
    P.element('stop').disabled = false;
    P.field.value = '';
    document.body.dataset.state = 'running';
  },

  CanvasRunEnds__deps: ['$CanvasPage'],
  CanvasRunEnds: function(status, message, output) {
    var P = CanvasPage;
    P.element('status').textContent = UTF8ToString(message);
    P.element('output').textContent = UTF8ToString(output);
    P.element('ended').hidden = false;
    if (document.activeElement === P.element('stop')) P.element('again').focus();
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
