// The browser's side of the canvas device (canvas.cpp): the canvas, the keys, the waits and the
// buttons around the canvas in the page (entries/page/shell.html). Nothing here runs on its own: it answers
// events, and the program's waits end by one setTimeout or the next key.
mergeInto(LibraryManager.library, {
  $CanvasPage: {
    canvas: null,
    context: null,
    codes: null,  // KeyboardEvent.code -> index in the device's table
    queue: [],    // four numbers an event: see EventKind in canvas.cpp
    head: 0,
    wake: null,   // ends the current wait
    timer: null,
    again: null,  // ends the wait for Run again
    mirrorRows: [],
    pending: [],  // changes drawn by the program and not yet on the canvas
    shown: 0,
    // Each change on the canvas costs the browser a frame; most of the trace's cost is those.
    showEveryMs: 190,
    running: false,
    queueLimit: 4 * 8192,  // beyond this keys are dropped, as the type-ahead drops them

    element: function(id) { return document.getElementById(id); },

    push: function(kind, a, b, c) {
      var P = CanvasPage;
      if (P.queue.length - P.head >= P.queueLimit) return;
      P.queue.push(kind, a, b, c);
    },

    show: function() {
      var P = CanvasPage;
      P.pending.forEach(function(d) { P.context.putImageData(d[0], d[1], d[2]); });
      P.pending = [];
      P.shown = performance.now();
    },

    wakeUp: function() {
      var P = CanvasPage;
      if (P.wake) P.wake();
    },

    typeText: function(text) {
      text = text.replace(/\r\n?/g, '\n');
      for (var ch of text) CanvasPage.push(1, ch.codePointAt(0), 0, 0);
    },

    // Shortcuts the program has no use for stay the browser's: reload, tabs, windows, zoom,
    // history, developer tools, paste (it arrives as a paste event) and anything with Cmd.
    leftToBrowser: function(e) {
      if (e.metaKey) return true;
      if (e.key === 'F5' || e.key === 'F11' || e.key === 'F12') return true;
      var key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
      if (e.ctrlKey && !e.altKey) {
        if ('vrwtnqlp'.indexOf(key) >= 0 && key.length === 1) return true;
        if (e.shiftKey && (key === 'i' || key === 'j')) return true;
        if (key === 'Tab' || key === 'PageUp' || key === 'PageDown') return true;
        if (key === '+' || key === '-' || key === '=' || key === '0') return true;
        if (e.shiftKey && key === 'Insert') return true;
      }
      if (e.shiftKey && !e.ctrlKey && key === 'Insert') return true;
      if (e.altKey && !e.ctrlKey && (key === 'ArrowLeft' || key === 'ArrowRight' ||
                                     key === 'Home' || key === 'F4'))
        return true;
      return false;
    },

    onKeyDown: function(e) {
      var P = CanvasPage;
      if (!P.running || e.isComposing || e.keyCode === 229) return;
      if (P.leftToBrowser(e)) return;
      var modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
      if (e.code === 'Pause' || e.key === 'Pause' || e.key === 'Cancel') {
        // Ctrl+Break comes as Ctrl+Pause (or as the key Cancel); Pause alone does nothing.
        if (e.ctrlKey) P.push(3, 0, 0, 0);
      } else {
        var chars = Array.from(e.key);
        var character = chars.length === 1 ? chars[0].codePointAt(0) : 0;
        var altGraph = e.getModifierState && e.getModifierState('AltGraph');
        var index = P.codes.has(e.code) ? P.codes.get(e.code) : -1;
        if (character && (altGraph || !(e.ctrlKey || e.altKey))) {
          P.push(1, character, 0, 0);
        } else if (index >= 0 || character) {
          P.push(2, index, modifiers, character);
        } else {
          return;  // Dead keys, modifiers alone and keys the PC does not have
        }
      }
      e.preventDefault();
      P.wakeUp();
    },

    onPaste: function(e) {
      var P = CanvasPage;
      if (!P.running) return;
      var text = (e.clipboardData || window.clipboardData).getData('text');
      e.preventDefault();
      if (!text) return;
      P.typeText(text);
      P.wakeUp();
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
      P.typeText(tokens[0] + ' ' + tokens[1] + '\r' + tokens[2] + ' ' + tokens[3] + '\r');
    },
  },

  CanvasStart__deps: ['$CanvasPage'],
  CanvasStart: function(names) {
    var P = CanvasPage;
    P.codes = new Map();
    UTF8ToString(names).split('\n').forEach(function(name, i) {
      if (name) P.codes.set(name, i);
    });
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
      if (!P.running) return;
      P.push(3, 0, 0, 0);
      P.wakeUp();
    });
    P.element('save').addEventListener('click', function() {
      P.show();
      Module['_CanvasSavePicture']();
    });
    P.element('again').addEventListener('click', function() {
      var again = P.again;
      P.again = null;
      if (again) again();
    });
    var rows = P.element('mirror');
    for (var i = 0; i < 25; ++i) {
      var row = document.createElement('div');
      rows.appendChild(row);
      P.mirrorRows.push(row);
    }
    P.layout();
    P.canvas.focus({preventScroll: true});
  },

  CanvasTakeEvents__deps: ['$CanvasPage'],
  CanvasTakeEvents: function(events, capacity) {
    var P = CanvasPage;
    var count = Math.min(capacity, (P.queue.length - P.head) / 4);
    var at = events >> 2;
    for (var i = 0; i < count * 4; ++i) HEAP32[at + i] = P.queue[P.head + i];
    P.head += count * 4;
    if (P.head === P.queue.length) {
      P.queue = [];
      P.head = 0;
    }
    return count;
  },

  CanvasWait__deps: ['$CanvasPage'],
  CanvasWait: function(timeoutMs) {
    return Asyncify.handleSleep(function(wakeUp) {
      var P = CanvasPage;
      // The trace's short delays show its points five times a second; anything longer shows
      // what is new at once.
      if (timeoutMs < 0 || timeoutMs >= P.showEveryMs || performance.now() - P.shown >= P.showEveryMs)
        P.show();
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
    // A copy: the program reuses its buffer.
    var pixels = new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + width * height * 4).buffer);
    CanvasPage.pending.push([new ImageData(pixels, width, height), x, y]);
  },

  CanvasMirror__deps: ['$CanvasPage'],
  CanvasMirror: function(text) {
    var P = CanvasPage;
    var lines = UTF8ToString(text).split('\n');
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
    P.queue = [];
    P.head = 0;
    P.running = true;
    P.element('ended').hidden = true;
    P.element('stop').disabled = false;
    document.body.dataset.state = 'running';
    P.linkedMatrix();
  },

  CanvasRunEnds__deps: ['$CanvasPage'],
  CanvasRunEnds: function(status, output) {
    var P = CanvasPage;
    P.show();
    P.running = false;
    P.element('status').textContent = 'The program ended with exit status ' + status + '.';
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
