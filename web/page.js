// The page's half of the web host, put in front of the compiled program's JavaScript: it
// reads the URL, fetches and inflates the console font before the program starts, draws
// what the program hands over into the canvas, collects keys, and shows how the run went.
//
// The state of the run is on <html data-state>: loading, running, ended (the program has
// returned; its page is shown below the picture), halted (stopped where ?stop= asked) or
// failed. Module.stats counts frames for benchmarks.

// ?keys=...&stop=...&pace=..., each value percent-decoded. Not URLSearchParams: that reads
// "+" as a space, and a key script holds keys with "+" ("esc@20s+2s").
Module.urlParams = (function (query) {
  var params = {};
  query.replace(/^\?/, '').split('&').forEach(function (part) {
    if (!part) return;
    var eq = part.indexOf('=');
    var name = eq < 0 ? part : part.slice(0, eq);
    var value = eq < 0 ? '' : part.slice(eq + 1);
    try {
      params[decodeURIComponent(name)] = decodeURIComponent(value);
    } catch (e) {
      params[name] = value;  // not valid percent-encoding: the parser says what is wrong
    }
  });
  return params;
})(location.search);

Module.keyEvents = [];  // {code, down}, taken by the program at each frame
Module.stats = { frames: 0, firstFrameMs: null, lastFrame: -1 };

(function () {
  var root = document.documentElement;
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var hint = document.getElementById('hint');
  var context = null;
  var mode = '';
  var keyPressed = false;

  function setState(state) {
    root.dataset.state = state;
  }
  function showHint() {
    var running = root.dataset.state === 'running' || root.dataset.state === 'loading';
    hint.hidden = !running || (keyPressed && document.hasFocus());
    hint.textContent = document.hasFocus() ? 'press any key' : 'click the picture, then press any key';
  }

  // The console font: Debian's console-data ships it gzip-compressed. A server that sends
  // it with Content-Encoding: gzip has inflated it already, hence the look at the magic.
  function loadFont(url) {
    return fetch(url)
      .then(function (response) {
        if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      })
      .then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        if (bytes.length < 2 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) return bytes;
        var inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
        return new Response(inflated).arrayBuffer().then(function (b) {
          return new Uint8Array(b);
        });
      });
  }

  Module.preRun = (Module.preRun || []).concat([
    function () {
      addRunDependency('font');
      loadFont(Module.fontUrl || 'default8x16.psf.gz')
        .then(function (bytes) {
          Module.fontBytes = bytes;
        }, function (error) {
          Module.fontError = String(error);
        })
        .finally(function () {
          removeRunDependency('font');
        });
    },
  ]);

  Module.present = function (frame, rgba, width, height, x, y, w, h) {
    if (canvas.width !== width || canvas.height !== height || !context) {
      canvas.width = width;
      canvas.height = height;
      context = canvas.getContext('2d', { alpha: false });
    }
    var newMode = width === 320 ? 'graphics' : 'text';
    if (newMode !== mode) root.dataset.mode = mode = newMode;
    if (w > 0 && h > 0) {
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
    }
    var stats = Module.stats;
    if (stats.frames++ === 0) {
      stats.firstFrameMs = performance.now();
      setState('running');
      showHint();
    }
    stats.lastFrame = frame;
  };
  Module.halted = function () {
    setState('halted');
    showHint();
  };
  Module.ended = function (status, text) {
    var page = document.getElementById('page');
    page.textContent = text;
    page.hidden = false;
    root.dataset.status = status;
    setState('ended');
    releaseAll();
    showHint();
  };
  Module.failed = function (message) {
    var error = document.getElementById('error');
    error.textContent = 'bbs-intro: ' + message + (Module.fontError ? ' (' + Module.fontError + ')' : '');
    error.hidden = false;
    setState('failed');
    showHint();
  };
  Module.print = function (text) {
    console.log(text);
  };
  Module.printErr = function (text) {
    console.error(text);
  };

  // ---- keys: positions (KeyboardEvent.code), pressed and released, no browser repeats ----
  var held = new Set();
  function listening() {
    var state = root.dataset.state;
    return state === 'running' || state === 'loading';
  }
  // Keys the browser keeps for itself: reloading, its own fullscreen, its tools, and every
  // Ctrl or Cmd combination. The program still sees them.
  function browserKeeps(e) {
    return e.ctrlKey || e.metaKey || e.code === 'F5' || e.code === 'F11' || e.code === 'F12';
  }
  function releaseAll() {
    held.forEach(function (code) {
      Module.keyEvents.push({ code: code, down: false });
    });
    held.clear();
  }
  window.addEventListener('keydown', function (e) {
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (!listening()) return;
    if (!browserKeeps(e)) e.preventDefault();
    if (e.repeat || held.has(e.code)) return;  // the emulated keyboard repeats by itself
    held.add(e.code);
    Module.keyEvents.push({ code: e.code, down: true });
    keyPressed = true;
    showHint();
  });
  window.addEventListener('keyup', function (e) {
    if (!held.has(e.code)) return;
    held.delete(e.code);
    Module.keyEvents.push({ code: e.code, down: false });
    if (!browserKeeps(e)) e.preventDefault();
  });
  // A key let go while the page had no focus never comes back up: let go of all of them.
  window.addEventListener('blur', function () {
    releaseAll();
    showHint();
  });
  window.addEventListener('focus', showHint);
  canvas.addEventListener('click', function () {
    canvas.focus();
  });

  // ---- fullscreen: the button and Alt+Enter ----
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
  }
  document.getElementById('fullscreen').addEventListener('click', function () {
    toggleFullscreen();
    canvas.focus();
  });

  showHint();
})();
