// The page around the WebAssembly program: shows its frames, feeds it the console's
// buttons from the keyboard, a gamepad or the touch screen, starts its sound on the first
// touch or key, keeps the player's files in IndexedDB, runs the game in one tab at a time,
// pauses a game when the page is hidden, and after the game has been left offers to play
// again (the page is the console's launcher).
//
// What the program provides: webButton(button, down), webScreen(), webPause() and
// webLeave() (exported), and it calls Module.showFrame(pointer) with 320 x 240 RGBA pixels
// for each frame it presents. game.js defines createQuopz, which makes a fresh instance of
// the program for each run; Module is the instance of this run. Everything is served from
// this folder; nothing is fetched from elsewhere.
'use strict';

// The program's instance of this run (replaced by each new run).
var Module = null;
(function () {
  var Width = 320, Height = 240;
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var image = context.createImageData(Width, Height);
  var status = document.getElementById('status');
  var touch = document.getElementById('touch');

  // What the browser tests read.
  var page = window.quopzPage = {
    frames: 0, syncs: 0, syncErrors: 0, lastSyncError: '', persistent: false, ready: false,
    runs: 0, run: 'idle', elsewhere: false, awayPauses: 0,
  };

  // -- The screen, scaled by whole device pixels, crisp ---------------------------------
  // A game pixel is a whole number of the screen's own pixels (devicePixelRatio of them to
  // a CSS pixel), the most that fit beside the touch controls: a phone of 3 device pixels
  // to a CSS pixel gets 4 to a game pixel in landscape, where whole CSS pixels gave 3.
  var stage = document.getElementById('stage');
  // Where the picture may go, in CSS pixels: the stage, less the touch controls when they
  // show (beside it in landscape, below it upright).
  function freeArea() {
    var w = stage.clientWidth, h = stage.clientHeight;
    var area = { left: 0, top: 0, width: w, height: h };
    if (touch.hidden) return area;
    var boxes = Array.prototype.map.call(touch.querySelectorAll('#stick, #face-buttons, #menu-buttons button'),
                                         function (el) { return el.getBoundingClientRect(); });
    var left = 0, right = w, bottom = h;
    boxes.forEach(function (b) {
      if (w > h) {
        if (b.left + b.width / 2 < w / 2) left = Math.max(left, b.right);
        else right = Math.min(right, b.left);
      } else {
        bottom = Math.min(bottom, b.top);
      }
    });
    return { left: left, top: 0, width: Math.max(0, right - left), height: Math.max(0, bottom) };
  }
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var area = freeArea();
    // (The small epsilon keeps 390 CSS pixels at 3 from counting as 1169.9999 device pixels.)
    var factor = Math.floor(Math.min(area.width * ratio / Width, area.height * ratio / Height) + 1e-6);
    // A screen smaller than the console's still shows all of it, if not crisp.
    var scale = factor >= 1 ? factor / ratio : Math.min(area.width / Width, area.height / Height);
    var cssWidth = Width * scale, cssHeight = Height * scale;
    // The corner on a whole device pixel too, or every pixel's edges would blur.
    var snap = function (v) { return Math.round(v * ratio) / ratio; };
    canvas.style.left = snap(area.left + (area.width - cssWidth) / 2) + 'px';
    canvas.style.top = snap(area.top + (area.height - cssHeight) / 2) + 'px';
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    page.scale = scale;
    page.devicePixelsPerPixel = factor >= 1 ? factor : scale * ratio;
  }
  window.addEventListener('resize', fit);
  // A window moved to a screen of another density, or zoomed, has another ratio.
  (function watchRatio() {
    if (!window.matchMedia) return;
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    if (!query.addEventListener) return;
    query.addEventListener('change', function () { fit(); watchRatio(); }, { once: true });
  })();
  document.addEventListener('fullscreenchange', fit);

  document.getElementById('fullscreen').addEventListener('click', function () {
    var el = document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen();
    else if (el.requestFullscreen) el.requestFullscreen().catch(function () {});
    else if (el.webkitRequestFullscreen) el.webkitRequestFullscreen();
  });

  function showFrame(pointer) {
    image.data.set(Module.HEAPU8.subarray(pointer, pointer + Width * Height * 4));
    context.putImageData(image, 0, 0);
    page.frames++;
    syncIfChanged();
  }

  // -- Buttons ----------------------------------------------------------------------------
  // A button is down while any key, pad input or finger holds it (as on the desktop).
  var holders = new Array(19).fill(0);
  function hold(button, down) {
    if (button < 0) return;
    var before = holders[button];
    holders[button] = Math.max(0, before + (down ? 1 : -1));
    if ((before === 0) !== (holders[button] === 0) && page.run === 'running' && Module._webButton) {
      Module._webButton(button, down ? 1 : 0);
    }
  }

  // The README's Controls table. Letters by the character they type, the rest by place.
  var byKey = { a: 12, b: 13, x: 14, y: 15, l: 10, r: 11, '+': 16, '=': 16, '-': 17 };
  var byCode = {
    ArrowUp: 0, ArrowLeft: 2, ArrowDown: 4, ArrowRight: 6,
    Numpad8: 0, Numpad7: 1, Numpad4: 2, Numpad1: 3, Numpad2: 4, Numpad3: 5, Numpad6: 6, Numpad9: 7,
    Enter: 12, NumpadEnter: 12, PageUp: 10, PageDown: 11, Escape: 8, Tab: 9, Backspace: 9,
    NumpadAdd: 16, NumpadSubtract: 17, Space: 18,
  };
  var keysDown = {};
  function buttonOfKey(event) {
    if (event.code in byCode) return byCode[event.code];
    var key = (event.key || '').toLowerCase();
    return key in byKey ? byKey[key] : -1;
  }
  window.addEventListener('keydown', function (event) {
    startAudio();
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    var button = buttonOfKey(event);
    if (button < 0) return;
    event.preventDefault();
    if (keysDown[event.code] !== undefined) return; // the keyboard's own repeat
    keysDown[event.code] = button;
    hold(button, true);
  });
  window.addEventListener('keyup', function (event) {
    var button = keysDown[event.code];
    if (button === undefined) return;
    event.preventDefault();
    delete keysDown[event.code];
    hold(button, false);
  });
  // Keys held when the page loses the focus would stay down.
  window.addEventListener('blur', function () {
    Object.keys(keysDown).forEach(function (code) { hold(keysDown[code], false); });
    keysDown = {};
  });

  // The eight directions, from a vector (screen y grows downwards): up 0, up-left 1,
  // left 2, down-left 3, down 4, down-right 5, right 6, up-right 7; -1 inside the dead zone.
  function direction(x, y, dead) {
    if (Math.hypot(x, y) < dead) return -1;
    var sector = Math.round(Math.atan2(-x, -y) / (Math.PI / 4));
    return (sector + 8) % 8;
  }

  // The browser's standard gamepad mapping: south A, east B, west X, north Y, shoulders
  // L and R, back SELECT, start START, left-stick click; d-pad and left stick directions.
  var padButtons = { 0: 12, 1: 13, 2: 14, 3: 15, 4: 10, 5: 11, 8: 9, 9: 8, 10: 18 };
  var padHeld = {};
  var padDirection = -1;
  function pollGamepad() {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    var pad = null;
    for (var i = 0; i < pads.length; i++) if (pads[i] && pads[i].connected) { pad = pads[i]; break; }
    var pressed = {};
    var dir = -1;
    if (pad) {
      Object.keys(padButtons).forEach(function (index) {
        var b = pad.buttons[index];
        if (b && b.pressed) pressed[index] = true;
      });
      var bt = pad.buttons;
      var dx = (bt[15] && bt[15].pressed ? 1 : 0) - (bt[14] && bt[14].pressed ? 1 : 0);
      var dy = (bt[13] && bt[13].pressed ? 1 : 0) - (bt[12] && bt[12].pressed ? 1 : 0);
      dir = dx || dy ? direction(dx, dy, 0.5) : direction(pad.axes[0] || 0, pad.axes[1] || 0, 0.5);
      if (Object.keys(pressed).length || dir >= 0) startAudio();
    }
    Object.keys(padButtons).forEach(function (index) {
      if (!!pressed[index] === !!padHeld[index]) return;
      // A press that closes the help is the help's, and so is its release.
      if (pressed[index] && closeHelpBy('pad')) padSwallowed[index] = true;
      else if (!pressed[index] && padSwallowed[index]) delete padSwallowed[index];
      else hold(padButtons[index], !!pressed[index]);
    });
    padHeld = pressed;
    if (dir !== padDirection) {
      hold(padDirection, false);
      if (dir >= 0 && closeHelpBy('pad')) dir = -1;
      hold(dir, true);
      padDirection = dir;
    }
  }
  var padSwallowed = {};

  // -- Touch: an on-screen stick and buttons, each finger on its own ---------------------
  var stick = document.getElementById('stick');
  var knob = document.getElementById('knob');
  var stickPointer = null, stickDirection = -1;
  function moveStick(event) {
    var box = stick.getBoundingClientRect();
    var radius = box.width / 2;
    var x = (event.clientX - box.left - radius) / radius, y = (event.clientY - box.top - radius) / radius;
    var length = Math.hypot(x, y);
    if (length > 1) { x /= length; y /= length; }
    knob.style.transform = 'translate(' + x * radius * 0.6 + 'px,' + y * radius * 0.6 + 'px)';
    var dir = direction(x, y, 0.3);
    if (dir !== stickDirection) {
      hold(stickDirection, false);
      hold(dir, true);
      stickDirection = dir;
    }
  }
  function releaseStick() {
    stickPointer = null;
    knob.style.transform = '';
    hold(stickDirection, false);
    stickDirection = -1;
  }
  stick.addEventListener('pointerdown', function (event) {
    startAudio();
    event.preventDefault();
    if (stickPointer !== null) return;
    stickPointer = event.pointerId;
    stick.setPointerCapture(event.pointerId);
    moveStick(event);
  });
  stick.addEventListener('pointermove', function (event) {
    if (event.pointerId === stickPointer) moveStick(event);
  });
  ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function (type) {
    stick.addEventListener(type, function (event) {
      if (event.pointerId === stickPointer) releaseStick();
    });
  });

  Array.prototype.forEach.call(touch.querySelectorAll('button[data-button]'), function (el) {
    var button = Number(el.dataset.button);
    var pointers = new Set();
    el.addEventListener('pointerdown', function (event) {
      startAudio();
      event.preventDefault();
      el.setPointerCapture(event.pointerId);
      if (pointers.size === 0) { hold(button, true); el.classList.add('held'); }
      pointers.add(event.pointerId);
    });
    ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function (type) {
      el.addEventListener(type, function (event) {
        if (!pointers.delete(event.pointerId)) return;
        if (pointers.size === 0) { hold(button, false); el.classList.remove('held'); }
      });
    });
    el.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  });

  // The controls appear on a touch screen, and once a finger touches any screen.
  function showTouch() {
    if (!touch.hidden) return;
    touch.hidden = false;
    document.body.classList.add('touch');
    fit();
  }
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) showTouch();
  window.addEventListener('touchstart', function () { startAudio(); showTouch(); }, { passive: true });
  window.addEventListener('pointerdown', startAudio);

  // -- Help: the controls, drawn by the page ------------------------------------------------
  // The button beside the full-screen one shows the keys, the pad and the touch controls.
  // Any key, pad button, click or tap closes them, and what closed them goes no further:
  // Escape pressed to close the help must not leave the main menu behind it.
  var helpButton = document.getElementById('help');
  var helpPanel = document.getElementById('help-panel');
  page.helpClosedBy = '';
  function openHelp() {
    helpPanel.hidden = false;
    page.helpClosedBy = '';
  }
  // Closes the help if it shows: true when it did (and `how` took it away).
  function closeHelpBy(how) {
    if (helpPanel.hidden) return false;
    helpPanel.hidden = true;
    page.helpClosedBy = how;
    helpButton.blur();
    return true;
  }
  helpButton.addEventListener('click', function () {
    if (!closeHelpBy('button')) openHelp();
  });
  helpPanel.addEventListener('pointerdown', function (event) {
    event.preventDefault();
    closeHelpBy('pointer');
  });
  // Before the game's own listener (this one runs as the event comes down to the page).
  // ? and F1 open it too; any key closes it.
  var keysClosing = {};
  window.addEventListener('keydown', function (event) {
    if (helpPanel.hidden) {
      if ((event.key !== '?' && event.code !== 'F1') || event.ctrlKey || event.altKey || event.metaKey) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      keysClosing[event.code] = true;
      openHelp();
      return;
    }
    if (event.key === 'Shift' || event.key === 'Control' || event.key === 'Alt' || event.key === 'Meta') return;
    event.preventDefault();
    event.stopImmediatePropagation();
    // (A key held since before the help opened repeats: that is no press to close it.)
    if (event.repeat) return;
    keysClosing[event.code] = true;
    closeHelpBy('key');
  }, true);
  window.addEventListener('keyup', function (event) {
    if (!keysClosing[event.code]) return;
    delete keysClosing[event.code];
    event.preventDefault();
    event.stopImmediatePropagation();
  }, true);

  // -- Sound: browsers let it start only after a touch or a key ---------------------------
  function startAudio() {
    var audio = Module && Module.webAudio;
    if (audio && audio.context && audio.context.state !== 'running') {
      audio.context.resume().catch(function () {});
    }
  }

  // -- The player's files in IndexedDB ------------------------------------------------------
  // The program runs in /game and writes its save into data/ (and its replays into
  // replays/), ordinary memory. The files it wrote there are kept in IndexedDB, one record a
  // file, as emscripten's IDBFS kept them (database "/store", keys "/store/data/2.png"...),
  // so that a player's earlier files are read as ever. They are read back before main; then,
  // within a frame of a change, the page writes the files this run changed and deletes those
  // this run had and the program removed, and nothing else: a record another tab stored
  // since is never overwritten or deleted by an old copy. (Only one tab runs the game at a
  // time, see the runs below; the writes keep to their own files all the same.) A browser
  // without IndexedDB, or refusing it, still plays, and only forgets.
  var Game = '/game', Kept = ['data', 'replays'];
  var Database = '/store', DatabaseVersion = 21, Records = 'FILE_DATA', Prefix = '/store/';
  var store = null;       // the open database of this run, or null
  var known = {};         // 'data/2.png' -> the stamp of the copy stored (or read) by this run
  var writing = false, again = false, whenStored = [];

  // The program's own files ('data/2.png' -> mtime:size), the shipped links left out.
  function ownStamps() {
    var FS = Module.FS, stamps = {};
    Kept.forEach(function (folder) {
      try {
        FS.readdir(Game + '/' + folder).forEach(function (name) {
          if (name === '.' || name === '..') return;
          var st = FS.lstat(Game + '/' + folder + '/' + name);
          if (FS.isFile(st.mode)) stamps[folder + '/' + name] = st.mtime.getTime() + ':' + st.size;
        });
      } catch (e) {}
    });
    return stamps;
  }

  function storeFailed(error) {
    page.syncErrors++;
    page.lastSyncError = String(error);
    console.warn('Quopz could not store its data:', error);
  }

  function syncIfChanged() {
    if (!store) return;
    if (writing) { again = true; return; }
    var FS = Module.FS, now = ownStamps(), changed = [], gone = [];
    Object.keys(now).forEach(function (path) { if (known[path] !== now[path]) changed.push(path); });
    Object.keys(known).forEach(function (path) { if (!(path in now)) gone.push(path); });
    if (!changed.length && !gone.length) {
      whenStored.splice(0).forEach(function (resolve) { resolve(); });
      return;
    }
    writing = true;
    var done = function (ok, error) {
      writing = false;
      if (ok) page.syncs++;
      else storeFailed(error);
      // A failed write is not tried again each frame: the next change tries it.
      changed.forEach(function (path) { known[path] = now[path]; });
      gone.forEach(function (path) { delete known[path]; });
      again = false;
      syncIfChanged();
    };
    try {
      var transaction = store.transaction([Records], 'readwrite'), records = transaction.objectStore(Records);
      changed.forEach(function (path) {
        var at = Game + '/' + path, st = FS.stat(at);
        records.put({ timestamp: st.mtime, mode: st.mode, contents: FS.readFile(at) }, Prefix + path);
      });
      gone.forEach(function (path) { records.delete(Prefix + path); });
      transaction.oncomplete = function () { done(true); };
      transaction.onabort = function () { done(false, transaction.error); };
    } catch (e) {
      done(false, e);
    }
  }

  // Resolves once every change the program has made so far is stored (at once without a store).
  function stored() {
    return new Promise(function (resolve) {
      if (!store) { resolve(); return; }
      whenStored.push(resolve);
      if (!writing) syncIfChanged();
    });
  }

  function openStore() {
    return new Promise(function (resolve, reject) {
      var request = indexedDB.open(Database, DatabaseVersion);
      request.onupgradeneeded = function () {
        var db = request.result;
        if (!db.objectStoreNames.contains(Records)) {
          db.createObjectStore(Records).createIndex('timestamp', 'timestamp', { unique: false });
        }
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
      request.onblocked = function () { reject(new Error('the database is blocked')); };
    });
  }

  // Every stored file of data/ and replays/, as [path, contents].
  function readStore(db) {
    return new Promise(function (resolve, reject) {
      var files = [], request = db.transaction([Records], 'readonly').objectStore(Records).openCursor();
      request.onsuccess = function () {
        var cursor = request.result;
        if (!cursor) { resolve(files); return; }
        var key = String(cursor.key), path = key.slice(Prefix.length), parts = path.split('/');
        if (key.indexOf(Prefix) === 0 && parts.length === 2 && Kept.indexOf(parts[0]) >= 0 && parts[1] &&
            cursor.value && cursor.value.contents) {
          files.push([path, cursor.value.contents]);
        }
        cursor.continue();
      };
      request.onerror = function () { reject(request.error); };
    });
  }

  function mountData() {
    var FS = Module.FS;
    FS.mkdir(Game);
    Kept.forEach(function (folder) { FS.mkdir(Game + '/' + folder); });
    store = null;
    known = {};
    writing = again = false;
    var available = false;
    try { available = !!window.indexedDB; } catch (e) { available = false; }
    if (!available) return;
    Module.addRunDependency('stored-files');
    var done = false;
    function finish(db) {
      if (done) return;
      done = true;
      page.persistent = !!db;
      if (db) {
        store = db;
        known = ownStamps();
      }
      Module.removeRunDependency('stored-files');
    }
    var reading;
    try {
      reading = openStore().then(function (db) {
        return readStore(db).then(function (files) {
          if (done) return;
          files.forEach(function (file) { FS.writeFile(Game + '/' + file[0], file[1]); });
          finish(db);
        });
      });
    } catch (e) {
      reading = Promise.reject(e);
    }
    reading.catch(function (error) {
      console.warn('Quopz could not read its stored data:', error);
      page.lastSyncError = String(error);
      finish(null);
    });
    // A browser that never answers must not hold the game back.
    setTimeout(function () { finish(null); }, 5000);
  }

  // The program's files are in /assets; data/ links to them, so only what the program
  // writes takes room in IndexedDB. The save file is the player's own from the start, a
  // copy of the shipped first one (the game writes through a link, into the shipped file);
  // a file the program wrote, or stored and copied back, is never replaced.
  var Copied = { '2.png': true };
  function linkAssets() {
    var FS = Module.FS;
    var assets;
    try { assets = FS.readdir('/assets'); } catch (e) { return; }
    assets.forEach(function (name) {
      if (name === '.' || name === '..') return;
      var at = Game + '/data/' + name, st = null;
      try { st = FS.lstat(at); } catch (e) {}
      if (st && !FS.isLink(st.mode)) return;
      if (st) FS.unlink(at);
      if (Copied[name]) FS.writeFile(at, FS.readFile('/assets/' + name));
      else FS.symlink('/assets/' + name, at);
    });
    FS.chdir(Game);
  }

  // -- Loading: the data file and the program, counted together ----------------------------
  // Emscripten counts only the data file's bytes, and the program (the WebAssembly, about
  // 1.9 MB) loads beside it: the count stood at its end for a second and more while the
  // program still came. The page fetches the program itself, counts its bytes as they pass
  // on to the compiler (which compiles them as they come), and says when it is starting.
  var loading = { data: { loaded: 0, total: 0 }, program: { loaded: 0, total: 0, done: false } };
  page.loading = loading;
  // What has come rounded down and the total up, so that the count reaches the total only
  // when everything has come.
  function megabytes(bytes, round) { return (round(bytes / 1e5) / 10).toFixed(1); }
  function showLoading() {
    if (page.ready || page.loadFailed) return;
    var data = loading.data, program = loading.program;
    var loaded = data.loaded + program.loaded;
    if (data.total && data.loaded >= data.total && program.done) {
      status.textContent = 'Starting…';
    } else if (data.total && program.total) {
      status.textContent = 'Loading ' + megabytes(loaded, Math.floor) + ' of ' +
                           megabytes(data.total + program.total, Math.ceil) + ' MB…';
    } else {
      // A server that does not say a size (or compresses the program): what has come.
      status.textContent = loaded ? 'Loading ' + megabytes(loaded, Math.floor) + ' MB…' : 'Loading…';
    }
  }
  // Emscripten's word on the data file: "Downloading data... (loaded/total)".
  function setStatus(text) {
    var counts = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (counts) {
      loading.data.loaded = Number(counts[1]);
      loading.data.total = Number(counts[2]);
    }
    showLoading();
  }
  function instantiateProgram(imports, receive) {
    var program = loading.program;
    function failed(error) {
      page.loadFailed = true;
      status.textContent = 'Quopz could not load: ' + error;
    }
    fetch('game.wasm', { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error('game.wasm: ' + response.status);
      if (!response.headers.get('Content-Encoding')) program.total = Number(response.headers.get('Content-Length')) || 0;
      // The compiler takes a stream only from a server that names it WebAssembly.
      var streaming = typeof WebAssembly.instantiateStreaming === 'function' &&
                      /application\/wasm/.test(response.headers.get('Content-Type') || '');
      var counted = response;
      if (response.body && typeof ReadableStream === 'function') {
        var reader = response.body.getReader();
        counted = new Response(new ReadableStream({
          pull: function (controller) {
            return reader.read().then(function (chunk) {
              if (chunk.done) {
                program.done = true;
                controller.close();
              } else {
                program.loaded += chunk.value.byteLength;
                controller.enqueue(chunk.value);
              }
              showLoading();
            });
          },
        }), { headers: { 'Content-Type': 'application/wasm' } });
      }
      if (streaming) return WebAssembly.instantiateStreaming(counted, imports);
      return counted.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
    }).then(function (result) {
      program.done = true;
      showLoading();
      receive(result.instance, result.module);
    }).catch(failed);
    return {};  // the exports come to `receive`
  }

  fit();
  (function poll() {
    pollGamepad();
    requestAnimationFrame(poll);
  })();

  // What each run of the program starts from (a fresh copy each time).
  var runSettings = {
    canvas: canvas,
    showFrame: showFrame,
    preRun: [mountData],
    // After the preloaded files are in place, before main.
    onRuntimeInitialized: function () { linkAssets(); page.ready = true; status.textContent = ''; programStarted(); },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: setStatus,
    instantiateWasm: instantiateProgram,
    onAbort: function (what) { status.textContent = 'Quopz stopped: ' + what; },
    // The program's end (the console would go back to its launcher; here the page is it).
    onExit: function () { programEnded(); },
    webButtonHold: hold,
  };

  // -- Runs of the program: one tab at a time, and again after leaving ---------------------
  // One running game per origin: a run holds the Web Lock "quopz-game" from its start until
  // its files are stored after it ends. A tab that finds it held says so and offers to take
  // the game over: it asks the running tab (a BroadcastChannel message) to leave, and that
  // tab's program leaves the game's way, its files are stored, and its lock goes; then this
  // tab's run starts, reading what the other stored. Leaving the game (START or Quit on the
  // main menu) ends the run; the page offers to play again, a fresh instance of the program,
  // at any key, click, tap or pad button.
  var notice = document.getElementById('notice');
  var noticeText = document.getElementById('notice-text');
  var noticeButton = document.getElementById('notice-button');
  var LockName = 'quopz-game';
  var channel = window.BroadcastChannel ? new BroadcastChannel('quopz') : null;
  var releaseLock = null;
  var leaveWanted = false;   // another tab asked for the game while this run was starting
  var noticeAction = null, anyInputActs = false;

  function showNotice(text, label, action, anyInput) {
    noticeText.textContent = text;
    noticeButton.hidden = !label;
    noticeButton.textContent = label || '';
    noticeAction = action || null;
    anyInputActs = !!anyInput;
    notice.hidden = false;
    if (label) noticeButton.focus();
  }
  function hideNotice() {
    notice.hidden = true;
    noticeAction = null;
    anyInputActs = false;
  }
  function act() {
    var action = noticeAction;
    hideNotice();
    if (action) action();
  }
  noticeButton.addEventListener('click', function (event) {
    event.stopPropagation();
    act();
  });
  // "Play again" answers any key, click, tap or pad button; nothing of it reaches the game.
  ['keydown', 'pointerdown'].forEach(function (type) {
    window.addEventListener(type, function (event) {
      if (!anyInputActs) return;
      if (type === 'keydown' && (event.ctrlKey || event.altKey || event.metaKey)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      act();
    }, true);
  });
  (function pollPadForNotice() {
    if (anyInputActs && navigator.getGamepads) {
      var pads = navigator.getGamepads();
      for (var i = 0; i < pads.length; i++) {
        if (pads[i] && pads[i].connected && pads[i].buttons.some(function (b) { return b && b.pressed; })) {
          act();
          break;
        }
      }
    }
    requestAnimationFrame(pollPadForNotice);
  })();

  function play() {
    hideNotice();
    if (!navigator.locks) { startProgram(); return; }
    page.run = 'waiting';
    navigator.locks.request(LockName, { ifAvailable: true }, function (lock) {
      if (!lock) {
        page.run = 'elsewhere';
        showNotice('Quopz is open in another tab.', 'Play here', takeOver);
        return null;
      }
      return runHoldingLock();
    });
  }
  function runHoldingLock() {
    return new Promise(function (release) {
      releaseLock = release;
      startProgram();
    });
  }
  function takeOver() {
    page.run = 'waiting';
    showNotice('Waiting for the other tab to store the game…');
    if (channel) channel.postMessage('take-over');
    navigator.locks.request(LockName, function () {
      hideNotice();
      return runHoldingLock();
    });
  }
  if (channel) {
    channel.onmessage = function (event) {
      if (event.data !== 'take-over' || page.run !== 'running') return;
      page.elsewhere = true;
      if (page.ready && Module._webLeave) Module._webLeave();
      else leaveWanted = true;
    };
  }

  function whenFactory(start) {
    if (typeof createQuopz === 'function') { start(); return; }
    var script = document.querySelector('script[src="game.js"]');
    script.addEventListener('load', start);
    script.addEventListener('error', function () { status.textContent = 'Quopz could not load game.js.'; });
  }

  function startProgram() {
    page.run = 'running';
    page.ready = false;
    page.elsewhere = false;
    page.runs++;
    leaveWanted = false;
    holders.fill(0);
    keysDown = {};
    // Each run loads its program and data again (from the browser's cache): counted afresh.
    page.loadFailed = false;
    loading.data.loaded = loading.data.total = 0;
    loading.program.loaded = loading.program.total = 0;
    loading.program.done = false;
    status.textContent = 'Loading…';
    Module = Object.assign({}, runSettings, { preRun: [mountData] });
    var instance = Module;
    whenFactory(function () {
      createQuopz(instance).catch(function (error) {
        if (Module === instance) status.textContent = 'Quopz stopped: ' + error;
      });
    });
  }
  function programStarted() {
    if (leaveWanted && Module._webLeave) Module._webLeave();
  }

  function programEnded() {
    page.run = 'ended';
    page.ready = false;
    status.textContent = 'Storing the game…';
    stored().then(function () {
      if (store) store.close();
      store = null;
      status.textContent = '';
      if (releaseLock) releaseLock();
      releaseLock = null;
      if (page.elsewhere) {
        page.run = 'elsewhere';
        showNotice('Quopz is now playing in another tab.', 'Play here', takeOver);
      } else {
        showNotice('Quopz has ended.', 'Play again', play, true);
      }
    });
  }

  // -- A hidden or frozen page pauses a game ------------------------------------------------
  // A background tab's game would run on, and a frozen one wakes with its clock's seconds all
  // due: when the page is hidden, frozen or left during a game, the program gets START as a
  // player's press (webPause: it opens the pause menu as ever, and the replay records it),
  // the clock's ticks waiting until it is taken. On any other screen nothing changes.
  var ScreenGame = 4;
  function pauseWhenAway() {
    if (page.run !== 'running' || !page.ready || !Module._webPause) return;
    if (Math.floor(Module._webScreen() / 10) !== ScreenGame) return;
    page.awayPauses++;
    Module._webPause();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') pauseWhenAway();
  });
  document.addEventListener('freeze', pauseWhenAway);
  window.addEventListener('pagehide', pauseWhenAway);

  // -- Installed and offline: the service worker keeps the site's files (sw.js) -------------
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (error) {
        console.warn('Quopz will not play offline:', error);
      });
    });
  }

  play();
})();
