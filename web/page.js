// The page's half of the web host, after the compiled program's JavaScript, which only
// defines bbs_intro_program: a factory that makes a fresh instance of the program, its
// memory and static state as they are when DOS loads it. Each run (the first, and each
// replay) is one such instance. This half reads the URL, fetches the font and the program
// once, draws what the running instance hands over into the canvas, collects keys, clicks
// and taps, and shows how the run went.
//
// The state of the run is on <html data-state>: loading, running, ended (the program has
// returned; data-status holds its exit status), halted (stopped where ?stop= asked) or
// failed. Once the program's last frames are shown, the Replay button starts another run. data-mode is graphics or text, data-page is "up" once the text page is on the
// screen, data-embed is set for ?embed=1. bbsIntro.stats counts the run's frames for tests
// and benchmarks.
(function () {
  // ?keys=...&stop=...&pace=...&embed=..., each value percent-decoded. Not URLSearchParams:
  // that reads "+" as a space, and a key script holds keys with "+" ("esc@20s+2s").
  function parseQuery(query) {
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
  }

  var params = parseQuery(location.search);
  var files = window.BBS_INTRO_FILES || {};  // the single-file page brings both inside it
  var root = document.documentElement;
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var hint = document.getElementById('hint');
  var pageText = document.getElementById('page');
  var replayButton = document.getElementById('replay');
  var context = null;
  var mode = '';
  var keyPressed = false;
  var current = null;  // the run on screen; an older instance's calls are ignored
  var embedded = params.embed === '1';  // the program refuses other values than 0 and 1
  if (embedded) root.dataset.embed = '';

  var intro = (window.bbsIntro = { stats: null, replay: replay });

  function setState(state) {
    root.dataset.state = state;
  }
  function running() {
    var state = root.dataset.state;
    return state === 'running' || state === 'loading';
  }

  // ---- the hint: what a key, a click or a tap does now ----
  var touch = matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  function showHint() {
    var pageUp = root.dataset.page === 'up';
    var focused = document.hasFocus();
    if (touch) hint.textContent = pageUp ? 'tap the picture to end' : 'tap the picture to go on';
    else if (!focused) hint.textContent = pageUp ? 'click the picture to end' : 'click the picture to go on';
    else hint.textContent = pageUp ? 'press Esc to end' : 'press any key';
    hint.hidden = !running() || (!pageUp && keyPressed && (focused || touch));
    replayButton.hidden = !current || !current.done;
  }

  // ---- loading: the font and the program once, for every run ----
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
  function loadProgram(url) {
    if (files.wasm) return WebAssembly.compile(files.wasm);
    return fetch(url)
      .then(function (response) {
        if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      })
      .then(function (buffer) {
        return WebAssembly.compile(buffer);
      });
  }
  var font = loadFont(files.font || 'default8x16.psf.gz').then(function (bytes) {
    return { bytes: bytes };
  }, function (error) {
    return { error: String(error) };
  });
  var program = loadProgram('bbs-intro.wasm');

  // ---- one run: a fresh instance of the program ----
  function start() {
    var run = {
      urlParams: params,
      keyEvents: [],  // {code, down}, taken by the program at each frame
      stats: { frames: 0, firstFrameMs: null, lastFrame: -1 },
    };
    current = run;
    intro.stats = run.stats;
    setState('loading');
    delete root.dataset.status;
    delete root.dataset.page;
    pageText.textContent = '';
    document.getElementById('error').hidden = true;
    keyPressed = false;
    held.clear();
    tap = null;
    showHint();

    function ours(hook) {
      return function () {
        if (current === run) return hook.apply(null, arguments);
      };
    }
    run.present = ours(function (frame, rgba, width, height, x, y, w, h) {
      present(run, frame, rgba, width, height, x, y, w, h);
    });
    run.pageShown = ours(function (text) {
      pageText.textContent = text;
      root.dataset.page = 'up';
      showHint();
    });
    run.halted = ours(function () {
      setState('halted');
      showHint();
    });
    run.ended = ours(function (status, text) {
      pageText.textContent = text;
      root.dataset.status = status;
      setState('ended');
      releaseAll();
      showHint();
    });
    run.finished = ours(function () {
      run.done = true;
      showHint();
    });
    run.failed = ours(function (message) {
      failed(message + (run.fontError ? ' (' + run.fontError + ')' : ''));
    });
    run.print = function (text) {
      console.log(text);
    };
    run.printErr = function (text) {
      console.error(text);
    };

    Promise.all([font, program]).then(function (loaded) {
      if (current !== run) return;
      run.fontBytes = loaded[0].bytes;
      run.fontError = loaded[0].error;
      run.instantiateWasm = function (imports, receive) {
        WebAssembly.instantiate(loaded[1], imports).then(function (instance) {
          receive(instance, loaded[1]);
        }, function (error) {
          run.failed('the program did not start: ' + error);
        });
        return {};  // the exports come through receive
      };
      return bbs_intro_program(run);
    }).catch(function (error) {
      if (current === run) failed('the program did not load (' + error + ')');
    });
  }

  function present(run, frame, rgba, width, height, x, y, w, h) {
    if (canvas.width !== width || canvas.height !== height || !context) {
      canvas.width = width;
      canvas.height = height;
      context = canvas.getContext('2d', { alpha: false });
    }
    var newMode = width === 320 ? 'graphics' : 'text';
    if (newMode !== mode) root.dataset.mode = mode = newMode;
    if (w > 0 && h > 0) context.putImageData(new ImageData(rgba, width, height), 0, 0, x, y, w, h);
    var stats = run.stats;
    if (stats.frames++ === 0) {
      stats.firstFrameMs = performance.now();
      setState('running');
      showHint();
    }
    stats.lastFrame = frame;
  }

  function failed(message) {
    var error = document.getElementById('error');
    error.textContent = 'bbs-intro: ' + message;
    error.hidden = false;
    setState('failed');
    showHint();
  }

  function replay() {
    if (!current.done) return;
    start();
    canvas.focus();
  }
  replayButton.addEventListener('click', replay);

  // ---- keys: positions (KeyboardEvent.code), pressed and released, no browser repeats ----
  var held = new Set();
  function press(code, down) {
    current.keyEvents.push({ code: code, down: down });
  }
  // Keys the browser keeps for itself: reloading, its own fullscreen, its tools, and every
  // Ctrl or Cmd combination. The program still sees them.
  function browserKeeps(e) {
    return e.ctrlKey || e.metaKey || e.code === 'F5' || e.code === 'F11' || e.code === 'F12';
  }
  function releaseAll() {
    held.forEach(function (code) {
      press(code, false);
    });
    held.clear();
  }
  window.addEventListener('keydown', function (e) {
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (!running()) return;
    if (!browserKeeps(e)) e.preventDefault();
    if (e.repeat || held.has(e.code)) return;  // the emulated keyboard repeats by itself
    held.add(e.code);
    press(e.code, true);
    keyPressed = true;
    showHint();
  });
  window.addEventListener('keyup', function (e) {
    if (!held.has(e.code)) return;
    held.delete(e.code);
    press(e.code, false);
    if (!browserKeeps(e)) e.preventDefault();
  });
  // A key let go while the page had no focus never comes back up: let go of all of them.
  window.addEventListener('blur', function () {
    releaseAll();
    showHint();
  });
  window.addEventListener('focus', showHint);

  // ---- a click or a tap on the picture is a key: Space in the scene, Esc on the page ----
  // It counts when the pointer comes up where it went down, not when a swipe that began on
  // the picture turns into scrolling (the browser then cancels the pointer). The key stays
  // down a tenth of a second, as a quick press does: the copper bar looks for Esc at the
  // keyboard port once a frame, and a release in the same frame would hide it.
  var tapHoldMs = 100;
  var tap = null;  // the pointer that went down on the picture, until it comes up
  stage.addEventListener('pointerdown', function (e) {
    canvas.focus();
    if (e.pointerType === 'touch' && !touch) touch = true, showHint();
    if (!e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0)) return;
    tap = e.pointerId;
  });
  window.addEventListener('pointercancel', function (e) {
    if (e.pointerId === tap) tap = null;
  });
  window.addEventListener('pointerup', function (e) {
    if (e.pointerId !== tap) return;
    tap = null;
    if (!stage.contains(e.target)) return;  // dragged off the picture: no click
    if (embedded && current.done) return replay();
    if (!running()) return;
    var code = root.dataset.page === 'up' ? 'Escape' : 'Space';
    if (held.has(code)) return;  // the keyboard holds it already
    press(code, true);
    keyPressed = true;
    showHint();
    var run = current;
    setTimeout(function () {
      if (current === run && !held.has(code)) press(code, false);
    }, tapHoldMs);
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

  start();
})();
