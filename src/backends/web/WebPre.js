// Runs before the program: holds back its main until the sheet and the ranking are in
// Module.kyuFiles, the ranking from the browser's storage when a game has kept one there, and
// the face has loaded.
// What the page has begun to fetch (Module.kyuEarly) is taken from there.
Module.kyuRecordsKey = 'kyu/data.dat';
Module.arguments = (function() {
  var query = new URLSearchParams(location.search);
  var args = [];
  if (query.has('seed')) args.push('--seed=' + query.get('seed'));
  if (query.get('ticks') === 'manual') args.push('--manual-ticks');
  if (query.get('text') === 'plain') args.push('--plain-text');
  return args;
})();

// The memory image the page has compiled while the program was fetched, instantiated here
// rather than fetched once the program runs; a failure to fetch it is the page's to report.
if (Module.kyuEarly && Module.kyuEarly.memory) {
  Module.instantiateWasm = function(imports, receive) {
    Module.kyuEarly.memory.then(function(module) {
      WebAssembly.instantiate(module, imports).then(function(instance) {
        receive(instance, module);
      }, function() {
        kyuPage.showError('"kyu.wasm" を動かせません。ページを読み込み直してください。');
        kyuPage.ended();
      });
    }, function() {});
    return {};
  };
}

Module.preRun = [function() {
  addRunDependency('kyu-files');

  // What the page has fetched alongside the program, else fetched now.
  var early = Module.kyuEarly || {};

  // A file's bytes, or null where it cannot be fetched.
  function fetchBytes(name) {
    return fetch(name, {cache: 'no-cache'}).then(function(response) {
      return response.ok ? response.arrayBuffer().then(function(b) { return new Uint8Array(b); })
                         : null;
    }, function() { return null; });
  }

  function storedRecords() {
    var text = null;
    try {
      text = localStorage.getItem(Module.kyuRecordsKey);
    } catch (e) {
      return null;
    }
    if (text === null) return null;
    // Storage that no longer decodes is an unreadable file, as a damaged disk would give.
    try {
      return Uint8Array.from(atob(text), function(c) { return c.charCodeAt(0); });
    } catch (e) {
      return new Uint8Array(0);
    }
  }

  function loadFace() {
    var loaded = early.face || (function() {
      var face = new FontFace('KyuGothic', 'url(kyu-gothic.woff2)');
      document.fonts.add(face);
      return face.load().then(function() { return true; }, function() { return false; });
    })();
    return loaded.then(function(ok) {
      if (!ok) kyuPage.showError('フォント "kyu-gothic.woff2" を読み込めません。文字はブラウザーの字体で描きます。');
    });
  }

  var stored = storedRecords();
  Promise.all([early.sheet || fetchBytes('gra.bmp'),
               stored !== null ? stored : early.records || fetchBytes('data.dat'), loadFace()])
      .then(function(files) {
        // A file that could not be fetched is left out, so the game reports it as missing.
        Module.kyuFiles = {};
        if (files[0]) Module.kyuFiles['gra.bmp'] = files[0];
        if (files[1]) Module.kyuFiles['data.dat'] = files[1];
        removeRunDependency('kyu-files');
      });
}];
