// The back end's calls into the page: the canvas, the files, the dialog, the storage and the
// glyphs.
mergeInto(LibraryManager.library, {
  KyuFileSize: function(name) {
    var file = Module.kyuFiles[UTF8ToString(name)];
    // Beyond what the size can hold, the file is far past any the game reads whole.
    return file ? Math.min(file.length, 0x7fffffff) : -1;
  },

  KyuFileRead: function(name, bytes, size) {
    HEAPU8.set(Module.kyuFiles[UTF8ToString(name)].subarray(0, size), bytes);
  },

  KyuPresent: function(rgba, width, height, x, y, w, h) {
    if (!Module.kyuScreen) {
      Module.kyuScreen = document.getElementById('screen').getContext('2d', {alpha: false});
    }
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    Module.kyuScreen.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
  },

  KyuShowError: function(message) {
    kyuPage.showError(UTF8ToString(message));
  },

  KyuDialogOpen: function() {
    return kyuPage.dialogOpen() ? 1 : 0;
  },

  KyuCloseDialog: function() {
    var dialog = document.getElementById('error');
    if (dialog && dialog.open) dialog.close();
  },

  // The Gamepad API has no events for a pad's buttons: while a pad of the standard layout is
  // connected the pads are read once a frame, and a state that changed goes to the game; none
  // connected, the reading stops until the next gamepadconnected.
  KyuWatchPads: function() {
    // The standard layout's buttons the game hears, as Pad:: bits: the d-pad, A, Start, Back, Y.
    var bits = [[12, 1], [13, 2], [14, 4], [15, 8], [0, 16], [9, 32], [8, 64], [3, 128]];
    var last = {};  // by pad index, the state last given
    Module.kyuPadFrame = 0;
    function read() {
      Module.kyuPadFrame = 0;
      var pads = navigator.getGamepads ? navigator.getGamepads() : [];
      var seen = {};
      var any = false;
      for (var i = 0; i < pads.length; ++i) {
        var pad = pads[i];
        if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
        any = seen[pad.index] = true;
        var buttons = 0;
        for (var k = 0; k < bits.length; ++k) {
          var b = pad.buttons[bits[k][0]];
          if (b && b.pressed) buttons |= bits[k][1];
        }
        var x = pad.axes[0] || 0, y = pad.axes[1] || 0;
        var state = buttons + ' ' + x + ' ' + y;
        if (last[pad.index] === state) continue;
        last[pad.index] = state;
        Module._KyuPad(pad.index, buttons, x, y, performance.now());
      }
      for (var index in last) {
        if (seen[index]) continue;
        delete last[index];
        Module._KyuPadGone(Number(index));
      }
      if (!any) return;
      Module._KyuPadsTime(performance.now());
      Module.kyuPadFrame = requestAnimationFrame(read);
    }
    Module.kyuOnPad = function() {
      if (!Module.kyuPadFrame) Module.kyuPadFrame = requestAnimationFrame(read);
    };
    addEventListener('gamepadconnected', Module.kyuOnPad);
    addEventListener('gamepaddisconnected', Module.kyuOnPad);
    // A pad the browser already shows to the page (one pressed on an earlier page of the site).
    Module.kyuOnPad();
  },

  // Writes `value` under `key`: 1, else 0 where the site's storage is full, -1 where the
  // browser refuses (storage not allowed for the site, or any other failure).
  $kyuStorageWrite: function(key, value) {
    try {
      localStorage.setItem(key, value);
      return 1;
    } catch (e) {
      // Firefox named a full storage NS_ERROR_DOM_QUOTA_REACHED before it took the standard name.
      var full = e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED' ||
                       e.code === 22);
      return full ? 0 : -1;
    }
  },

  KyuFetchRecords: function(bytes, size) {
    var text, raw;
    try {
      text = localStorage.getItem(Module.kyuRecordsKey);
    } catch (e) {
      return -3;
    }
    if (text === null) return -1;
    try {
      raw = atob(text);
    } catch (e) {
      return -2;
    }
    for (var i = 0; i < raw.length && i < size; ++i) HEAPU8[bytes + i] = raw.charCodeAt(i);
    return Math.min(raw.length, 0x7fffffff);
  },

  // The copy's key is the ranking's with ".unreadable-" and the local date and time, as the
  // desktop names the file it keeps, and a number after it where that key is taken.
  KyuKeepRecords__deps: ['$kyuStorageWrite'],
  KyuKeepRecords: function(name, size) {
    var key = Module.kyuRecordsKey;
    var text;
    stringToUTF8('', name, size);
    try {
      text = localStorage.getItem(key);
    } catch (e) {
      return -1;
    }
    if (text === null) return 1;
    var d = new Date();
    var two = function(n) { return (n < 10 ? '0' : '') + n; };
    var base = key + '.unreadable-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) +
               '-' + two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds());
    for (var n = 1; n < 100; ++n) {
      var copy = n === 1 ? base : base + '-' + n;
      if (localStorage.getItem(copy) !== null) continue;
      var done = kyuStorageWrite(copy, text);
      if (done === 1) stringToUTF8(copy, name, size);
      return done;
    }
    return -1;
  },

  KyuStoreRecords__deps: ['$kyuStorageWrite'],
  KyuStoreRecords: function(bytes, size) {
    var text = '';
    for (var i = 0; i < size; ++i) text += String.fromCharCode(HEAPU8[bytes + i]);
    return kyuStorageWrite(Module.kyuRecordsKey, btoa(text));
  },

  // The bytes of `text` as UTF-8 in a block of the program's memory, whose address goes to `out`,
  // and their length.
  $kyuNewUTF8__deps: ['malloc'],
  $kyuNewUTF8: function(text, out) {
    var size = lengthBytesUTF8(text);
    var bytes = _malloc(size + 1);
    stringToUTF8(text, bytes, size + 1);
    HEAP32[out >> 2] = bytes;
    return size;
  },

  KyuStorageGet__deps: ['$kyuNewUTF8'],
  KyuStorageGet: function(name, limit, value) {
    var text;
    try {
      text = localStorage.getItem(Module.kyuRecordsKey + UTF8ToString(name));
    } catch (e) {
      return -3;
    }
    if (text === null) return -1;
    // A value longer than any the game reads shows so by its first characters alone.
    if (text.length > limit) text = text.substring(0, limit + 1);
    return kyuNewUTF8(text, value);
  },

  KyuStoragePut__deps: ['$kyuStorageWrite'],
  KyuStoragePut: function(name, value, size) {
    return kyuStorageWrite(Module.kyuRecordsKey + UTF8ToString(name), UTF8ToString(value, size));
  },

  KyuStorageRemove: function(name) {
    try {
      localStorage.removeItem(Module.kyuRecordsKey + UTF8ToString(name));
      return 1;
    } catch (e) {
      return -1;
    }
  },

  KyuStorageList__deps: ['$kyuNewUTF8'],
  KyuStorageList: function(prefix, names) {
    var start = Module.kyuRecordsKey + UTF8ToString(prefix);
    var found = '';
    try {
      for (var i = 0; i < localStorage.length; ++i) {
        var key = localStorage.key(i);
        if (key === null || !key.startsWith(start) || key.indexOf('\n') >= 0) continue;
        found += key.substring(Module.kyuRecordsKey.length) + '\n';
      }
    } catch (e) {
      return -3;
    }
    return kyuNewUTF8(found, names);
  },

  KyuRecordsKey: function(key, size) { stringToUTF8(Module.kyuRecordsKey, key, size); },

  // The storage event comes to every other page of the site that shares the storage.
  KyuWatchRecords: function() {
    Module.kyuOnStorage = function(e) {
      if (e.key === null || e.key === Module.kyuRecordsKey) Module._KyuRecordsChanged();
    };
    addEventListener('storage', Module.kyuOnStorage);
  },

  KyuRenderGlyph: function(ch, em, unitsPerEm, baseline, pad, width, height, coverage, box) {
    var canvas = Module.kyuGlyphCanvas;
    if (!canvas) canvas = Module.kyuGlyphCanvas = document.createElement('canvas');
    if (canvas.width < width || canvas.height < height) {
      canvas.width = Math.max(canvas.width, width);
      canvas.height = Math.max(canvas.height, height);
    }
    var ctx = canvas.getContext('2d', {willReadFrequently: true});
    ctx.clearRect(0, 0, width, height);
    // White on a transparent canvas: the alpha is the coverage, with no subpixel colour.
    ctx.font = em + 'px KyuGothic';
    ctx.fillStyle = '#ffffff';
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    var text = String.fromCodePoint(ch);
    ctx.fillText(text, pad, pad + baseline);
    // At a size of one pixel per font unit the width is the advance in font units.
    ctx.font = unitsPerEm + 'px KyuGothic';
    var advance = Math.round(ctx.measureText(text).width);
    var data = ctx.getImageData(0, 0, width, height).data;
    var left = width, top = height, right = -1, bottom = -1;
    for (var y = 0; y < height; ++y) {
      for (var x = 0; x < width; ++x) {
        if (data[(y * width + x) * 4 + 3] === 0) continue;
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
    }
    var w = right - left + 1, h = bottom - top + 1;
    if (right < 0) w = h = 0;
    for (var row = 0; row < h; ++row) {
      for (var col = 0; col < w; ++col) {
        HEAPU8[coverage + row * w + col] = data[((top + row) * width + left + col) * 4 + 3];
      }
    }
    HEAP32[box >> 2] = advance;
    HEAP32[(box >> 2) + 1] = left - pad;
    HEAP32[(box >> 2) + 2] = top - pad;
    HEAP32[(box >> 2) + 3] = w;
    HEAP32[(box >> 2) + 4] = h;
  },

  KyuEnded: function() {
    if (Module.kyuOnStorage) removeEventListener('storage', Module.kyuOnStorage);
    if (Module.kyuOnPad) {
      removeEventListener('gamepadconnected', Module.kyuOnPad);
      removeEventListener('gamepaddisconnected', Module.kyuOnPad);
      if (Module.kyuPadFrame) cancelAnimationFrame(Module.kyuPadFrame);
      Module.kyuPadFrame = 0;
    }
    kyuPage.ended();
  },

  KyuTitleShown: function() {
    kyuPage.titleShown();
  },

  KyuReplaysChanged: function(share, watching) {
    kyuPage.replays(share, watching !== 0);
  },

  KyuCopyText: function(text, link) {
    return kyuPage.copyText(UTF8ToString(text), UTF8ToString(link)) ? 1 : 0;
  },

  KyuReplayChecked: function(asRecorded, level, result, timeCs) {
    kyuPage.replayChecked(asRecorded !== 0, level, result, timeCs);
  },
});
